#include "conversion/assconverter.h"
#include "conversion/subtitlefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestSubtitleFile : public QObject
{
    Q_OBJECT

private slots:
    void read_handlesByteOrderMarks_data();
    void read_handlesByteOrderMarks();
    void convertFile_keepsLegacyEncoding_data();
    void convertFile_keepsLegacyEncoding();
    void read_failureNamesFile_data();
    void read_failureNamesFile();
    void write_replacesExistingFile();
    void write_failureNamesFile();
    void write_failedWriteKeepsOldFileWhole();
};

void TestSubtitleFile::read_handlesByteOrderMarks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty file") << QByteArray() << QByteArray();
    QTest::newRow("UTF-8 without mark") << QByteArray("a\xc3\xa9") << QByteArray("a\xc3\xa9");
    QTest::newRow("UTF-8 mark dropped") << QByteArray("\xef\xbb\xbf" "a\xc3\xa9") << QByteArray("a\xc3\xa9");
    QTest::newRow("only a UTF-8 mark") << QByteArray("\xef\xbb\xbf") << QByteArray();
    QTest::newRow("UTF-8 mark not at the start kept") << QByteArray("a\xef\xbb\xbf") << QByteArray("a\xef\xbb\xbf");
    QTest::newRow("UTF-16 little endian") << QByteArray("\xff\xfe" "a\0\xe9\0=\xd8\0\xde\n\0", 12)
                                          << QByteArray("a\xc3\xa9\xf0\x9f\x98\x80\n");
    QTest::newRow("UTF-16 big endian") << QByteArray("\xfe\xff\0a\0\xe9\xd8=\xde\0\0\n", 12)
                                       << QByteArray("a\xc3\xa9\xf0\x9f\x98\x80\n");
    QTest::newRow("UTF-32 little endian") << QByteArray("\xff\xfe\0\0a\0\0\0\x00\xf6\x01\0", 12)
                                          << QByteArray("a\xf0\x9f\x98\x80");
    QTest::newRow("UTF-32 big endian") << QByteArray("\0\0\xfe\xff\0\0\0a\0\x01\xf6\x00", 12)
                                       << QByteArray("a\xf0\x9f\x98\x80");
    QTest::newRow("broken UTF-16 marked") << QByteArray("\xff\xfe" "a\0\0\xd8", 6) << QByteArray("a?");
    QTest::newRow("legacy bytes kept") << QByteArray("caf\xe9\r\n\xc4\xe3\xba\xc3") << QByteArray("caf\xe9\r\n\xc4\xe3\xba\xc3");
}

void TestSubtitleFile::read_handlesByteOrderMarks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.ass"));
    QVERIFY(writeBytes(path, bytes));
    QCOMPARE(readSubtitleFile(path), text);
    QCOMPARE(fileBytes(path), bytes);
}

void TestSubtitleFile::convertFile_keepsLegacyEncoding_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("Windows-1252") << QStringLiteral("windows-1252");
    QTest::newRow("GBK") << QStringLiteral("gbk");
}

void TestSubtitleFile::convertFile_keepsLegacyEncoding()
{
    QFETCH(QString, name);

    const QString fixtures = QStringLiteral(FIXTURES_DIR "/");
    QTemporaryDir dir;
    const QString output = dir.filePath(name + QStringLiteral(".srt"));
    writeSubtitleFile(output, ConvertASSToSRT(QByteArrayView(readSubtitleFile(fixtures + name + QStringLiteral(".ass")))));
    QCOMPARE(fileBytes(output), fileBytes(fixtures + name + QStringLiteral(".srt")));
}

void TestSubtitleFile::read_failureNamesFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << QStringLiteral("missing.ass") << QStringLiteral("No such file");
    QTest::newRow("folder") << QStringLiteral("folder.ass") << QStringLiteral("is a directory");
    // Opening a pipe would wait for a writer for ever.
    QTest::newRow("pipe") << QStringLiteral("pipe.ass") << QStringLiteral("not a plain file");
}

void TestSubtitleFile::read_failureNamesFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.ass")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.ass"))).constData(), 0600), 0);
    const QString path = dir.filePath(name);
    try {
        readSubtitleFile(path);
        QFAIL("no error");
    } catch (const SubtitleFileError &error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), error.what());
        QVERIFY2(error.message().contains(reason), error.what());
    }
}

void TestSubtitleFile::write_replacesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.srt"));
    QVERIFY(writeBytes(path, QByteArray(1000, 'x')));
    writeSubtitleFile(path, "1\n00:00:01,000 --> 00:00:02,000\nnew\n");
    QCOMPARE(fileBytes(path), QByteArray("1\n00:00:01,000 --> 00:00:02,000\nnew\n"));
    writeSubtitleFile(path, QByteArrayView());
    QCOMPARE(fileBytes(path), QByteArray());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.srt")});
}

void TestSubtitleFile::write_failureNamesFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing folder/out.srt"));
    try {
        writeSubtitleFile(path, "text");
        QFAIL("no error");
    } catch (const SubtitleFileError &error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), error.what());
    }
}

void TestSubtitleFile::write_failedWriteKeepsOldFileWhole()
{
    // Permission bits stop nothing for root, but a file-size limit fails a write for
    // anyone; it is set in a child process so that the test itself keeps writing freely.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.srt"));
    const QByteArray old("1\n00:00:01,000 --> 00:00:02,000\nold\n");
    QVERIFY(writeBytes(path, old));

    // The text fits Qt's file write buffer: written buffered, it would reach the disk only
    // inside commit(), where Qt 6.4 misses the failure and renames the torn file into place.
    constexpr rlim_t Limit = 4 * 1024;
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // make the write fail instead of ending the process
        const rlimit limit{Limit, Limit};
        setrlimit(RLIMIT_FSIZE, &limit);
        int exitCode = 1;
        try {
            writeSubtitleFile(path, QByteArray(3 * Limit, 'n'));
        } catch (const SubtitleFileError &error) {
            exitCode = error.message().contains(path) ? 0 : 2;
        }
        _exit(exitCode);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.srt")});
}

QTEST_GUILESS_MAIN(TestSubtitleFile)
#include "tst_subtitlefile.moc"
