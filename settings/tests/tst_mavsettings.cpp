#include "settings/mavsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace MavSettings;

namespace {

const QString NotLoaded = QStringLiteral("Could not set value, settings haven't been loaded.");
const QString ReadFailed = QStringLiteral("Could not read settings file. IOException: ");
const QString WriteFailed = QStringLiteral("Failed to write settings file. IOException: ");

QString messageOf(const SettingsException &e)
{
    return QString::fromUtf8(e.what());
}

QJsonObject parseObject(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// How a test keeps the store from saving, in ways that hold for root as well.
enum class Obstacle { FolderAtFilePath, DataFolderIsFile, DataFolderMissing };

} // namespace

class tst_MavSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void appDataFolder_isIdentifierFolderInUserDataFolder();

    void load_readsObjectAndWritesNothing_data();
    void load_readsObjectAndWritesNothing();
    void loadBadFile_leavesNothingLoaded_data();
    void loadBadFile_leavesNothingLoaded();
    void loadUnreadableFile_leavesNothingLoaded();
    void beforeLoading_readsDefaultsAndRefusesChanges();

    void firstChange_createsIndentedFile();
    void change_writesBackEveryOtherKey();
    void failedWrite_keepsNewValueForNextChange_data();
    void failedWrite_keepsNewValueForNextChange();
    void failedWrite_fileSizeLimit_leavesOldFileWhole();

    void isTrue_data();
    void isTrue();

private:
    QString settingsPath() const { return QDir(AppDataFolder()).filePath(QStringLiteral("settings.json")); }
    void writeSettingsFile(const QByteArray &content) const;
    QByteArray readSettingsFile() const;
    void verifyNothingLoaded(const QByteArray &fileBefore);

    std::unique_ptr<QTemporaryDir> m_home;
};

void tst_MavSettings::init()
{
    // Every test gets a fresh data folder of its own; the user's is never touched.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    const QString userData = m_home->filePath(QStringLiteral("data"));
#ifdef Q_OS_WIN
    qputenv("APPDATA", QDir::toNativeSeparators(userData).toLocal8Bit());
#else
    qputenv("XDG_DATA_HOME", QFile::encodeName(userData));
#endif
    QVERIFY(QDir().mkpath(AppDataFolder()));
    resetModuleState();
}

void tst_MavSettings::cleanup()
{
    resetModuleState();
    m_home.reset();
}

void tst_MavSettings::writeSettingsFile(const QByteArray &content) const
{
    QFile file(settingsPath());
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(content), content.size());
}

QByteArray tst_MavSettings::readSettingsFile() const
{
    QFile file(settingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_MavSettings::verifyNothingLoaded(const QByteArray &fileBefore)
{
    QVERIFY(!moSettings);
    QCOMPARE(GetValue(KeyCheckForUpdatesAtLaunch, false), QJsonValue(false));
    try {
        SetValue(KeyCheckForUpdatesAtLaunch, true);
        QFAIL("a change was accepted with nothing loaded");
    } catch (const SettingsException &e) {
        QCOMPARE(messageOf(e), NotLoaded);
    }
    QCOMPARE(readSettingsFile(), fileBefore);
}

void tst_MavSettings::appDataFolder_isIdentifierFolderInUserDataFolder()
{
    QVERIFY(QDir(AppDataFolder()).removeRecursively());
    QCOMPARE(AppDataFolder(), m_home->filePath(QStringLiteral("data/com.vellumar.Vellumar")));
    QVERIFY(!QFileInfo::exists(AppDataFolder()));
}

void tst_MavSettings::load_readsObjectAndWritesNothing_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QJsonObject>("expected");

    const QJsonObject updatesOn{{KeyCheckForUpdatesAtLaunch, true}};

    // Nothing stored yet
    QTest::newRow("no file") << false << QByteArray() << QJsonObject();
    QTest::newRow("empty file") << true << QByteArray() << QJsonObject();
    QTest::newRow("white space only") << true << QByteArray(" \r\n\t \n") << QJsonObject();
    // Settings stored
    QTest::newRow("white space around object")
        << true << QByteArray("\n  {\"CheckForUpdatesAtLaunch\": true}  \r\n\n") << updatesOn;
    QTest::newRow("byte order mark before object")
        << true << QByteArray("\xEF\xBB\xBF{\"CheckForUpdatesAtLaunch\": true}") << updatesOn;
    QTest::newRow("keys this program does not use")
        << true << QByteArray(R"({"Zoom": 1.5, "Recent": ["a.ass", null], "checkforupdatesatlaunch": true})")
        << QJsonObject{{"Zoom", 1.5}, {"Recent", QJsonArray{"a.ass", QJsonValue::Null}},
                       {"checkforupdatesatlaunch", true}};
}

void tst_MavSettings::load_readsObjectAndWritesNothing()
{
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, content);
    QFETCH(QJsonObject, expected);
    if (fileExists)
        writeSettingsFile(content);

    LoadSettings();

    QCOMPARE(moSettingsFile, settingsPath());
    QVERIFY(moSettings);
    QCOMPARE(*moSettings, expected);
    const QJsonValue stored = expected.value(KeyCheckForUpdatesAtLaunch);
    QCOMPARE(GetValue(KeyCheckForUpdatesAtLaunch, false), stored.isUndefined() ? QJsonValue(false) : stored);
    // Loading never writes: a missing file stays missing, a blank one stays blank.
    QCOMPARE(QFileInfo::exists(settingsPath()), fileExists);
    QCOMPARE(readSettingsFile(), content);
}

void tst_MavSettings::loadBadFile_leavesNothingLoaded_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    const QString prefix = QStringLiteral("Could not parse settings file. JSONException: ");
    QTest::newRow("object cut short")
        << QByteArray("{\"CheckForUpdatesAtLaunch\": true,")
        << prefix + QStringLiteral("unterminated object at line 1, column 34");
    QTest::newRow("value missing on second line")
        << QByteArray("{\n  \"CheckForUpdatesAtLaunch\": ,\n  \"LastUpdateCheck\": \"x\"\n}")
        << prefix + QStringLiteral("illegal value at line 2, column 31");
    QTest::newRow("text after the object")
        << QByteArray("{}\nsettings")
        << prefix + QStringLiteral("garbage at the end of the document at line 2, column 1");
    QTest::newRow("array instead of object")
        << QByteArray("[true]") << prefix + QStringLiteral("the top-level value is not an object");
}

void tst_MavSettings::loadBadFile_leavesNothingLoaded()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    writeSettingsFile(content);

    try {
        LoadSettings();
        QFAIL("a bad file loaded");
    } catch (const SettingsException &e) {
        QCOMPARE(messageOf(e), message);
    }
    QCOMPARE(moSettingsFile, settingsPath());
    verifyNothingLoaded(content);
}

void tst_MavSettings::loadUnreadableFile_leavesNothingLoaded()
{
    // A folder by the file's name: it exists, but no user, root included, can read it.
    QVERIFY(QDir().mkdir(settingsPath()));

    try {
        LoadSettings();
        QFAIL("a folder loaded as a settings file");
    } catch (const SettingsException &e) {
        const QString message = messageOf(e);
        QVERIFY2(message.startsWith(ReadFailed + QDir::toNativeSeparators(settingsPath()) + QStringLiteral(": ")),
                 qPrintable(message));
        QVERIFY2(message.size() > ReadFailed.size() + settingsPath().size() + 2, qPrintable(message));
    }
    verifyNothingLoaded(QByteArray());
    QVERIFY(QFileInfo(settingsPath()).isDir());
}

void tst_MavSettings::beforeLoading_readsDefaultsAndRefusesChanges()
{
    const QByteArray stored = R"({"CheckForUpdatesAtLaunch": true})";
    writeSettingsFile(stored);

    verifyNothingLoaded(stored);
    try {
        SaveSettings();
        QFAIL("saved with nothing loaded");
    } catch (const SettingsException &e) {
        QCOMPARE(messageOf(e), NotLoaded);
    }
    QCOMPARE(readSettingsFile(), stored);
}

void tst_MavSettings::firstChange_createsIndentedFile()
{
    LoadSettings();
    SetValue(KeyCheckForUpdatesAtLaunch, true);

    QCOMPARE(readSettingsFile(), QByteArray("{\n    \"CheckForUpdatesAtLaunch\": true\n}\n"));
}

void tst_MavSettings::change_writesBackEveryOtherKey()
{
    const QByteArray stored =
        R"({"CheckForUpdatesAtLaunch": false, "Window": {"x": 10, "tags": ["a", null]}, "Ratio": 0.25})";
    writeSettingsFile(stored);
    LoadSettings();

    const QString checked = QStringLiteral("2026-12-12 09:30:00");
    SetValue(KeyLastUpdateCheck, checked);

    QJsonObject expected = parseObject(stored);
    expected.insert(KeyLastUpdateCheck, checked);
    QCOMPARE(parseObject(readSettingsFile()), expected);
}

void tst_MavSettings::failedWrite_keepsNewValueForNextChange_data()
{
    QTest::addColumn<Obstacle>("obstacle");

    QTest::newRow("folder where the file should be") << Obstacle::FolderAtFilePath;
    QTest::newRow("data folder is a regular file") << Obstacle::DataFolderIsFile;
    QTest::newRow("data folder missing") << Obstacle::DataFolderMissing;
}

void tst_MavSettings::failedWrite_keepsNewValueForNextChange()
{
    QFETCH(Obstacle, obstacle);
    LoadSettings();

    const QString folder = AppDataFolder();
    QVERIFY(QDir(folder).removeRecursively());
    switch (obstacle) {
    case Obstacle::FolderAtFilePath:
        QVERIFY(QDir().mkpath(settingsPath()));
        break;
    case Obstacle::DataFolderIsFile: {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    }
    case Obstacle::DataFolderMissing:
        break;
    }

    try {
        SetValue(KeyCheckForUpdatesAtLaunch, true);
        QFAIL("the write was reported as done");
    } catch (const SettingsException &e) {
        const QString message = messageOf(e);
        const QString where = QDir::toNativeSeparators(settingsPath()) + QStringLiteral(": ");
        QVERIFY2(message.startsWith(WriteFailed + where), qPrintable(message));
        QVERIFY2(message.size() > WriteFailed.size() + where.size(), qPrintable(message));
    }
    QCOMPARE(GetValue(KeyCheckForUpdatesAtLaunch, false), QJsonValue(true));

    // Once the way is clear, the next change writes the earlier one too.
    QFile::remove(folder); // where the obstacle is a regular file
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(folder));
    SetValue(KeyLastUpdateCheck, QStringLiteral("2026-12-12 09:30:00"));
    QCOMPARE(parseObject(readSettingsFile()),
             (QJsonObject{{KeyCheckForUpdatesAtLaunch, true}, {KeyLastUpdateCheck, "2026-12-12 09:30:00"}}));
}

void tst_MavSettings::failedWrite_fileSizeLimit_leavesOldFileWhole()
{
#ifndef Q_OS_UNIX
    QSKIP("needs fork() and setrlimit()");
#else
    // A full disk, simulated by a file-size limit that even root cannot write past. It
    // is set in a child process so the test runner keeps writing its log freely.
    LoadSettings();
    SetValue(QStringLiteral("Keep"), QStringLiteral("old"));
    const QByteArray oldFile = readSettingsFile();
    const QString bigValue(4000, QLatin1Char('x'));

    int pipeFds[2];
    QCOMPARE(pipe(pipeFds), 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        close(pipeFds[0]);
        std::signal(SIGXFSZ, SIG_IGN); // fail the write with EFBIG instead of ending the process
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit unlimited = limit;
        limit.rlim_cur = rlim_t(oldFile.size());
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SetValue(KeyCheckForUpdatesAtLaunch, bigValue);
            _exit(1);
        } catch (const SettingsException &e) {
            const std::string_view message = e.what();
            if (write(pipeFds[1], message.data(), message.size()) != qsizetype(message.size()))
                _exit(2);
        }
        if (readSettingsFile() != oldFile)
            _exit(3);
        setrlimit(RLIMIT_FSIZE, &unlimited);
        try {
            SetValue(KeyLastUpdateCheck, QStringLiteral("2026-12-12 09:30:00"));
        } catch (...) {
            _exit(4);
        }
        _exit(0);
    }

    close(pipeFds[1]);
    QByteArray message;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    // 1: failure reported as success, 3: old file torn, 4: the limit stuck.
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(QString::fromUtf8(message),
             WriteFailed + QDir::toNativeSeparators(settingsPath()) + QStringLiteral(": File too large"));
    QCOMPARE(parseObject(readSettingsFile()),
             (QJsonObject{{"Keep", "old"}, {KeyCheckForUpdatesAtLaunch, bigValue},
                          {KeyLastUpdateCheck, "2026-12-12 09:30:00"}}));
#endif
}

void tst_MavSettings::isTrue_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("expected");

    // Booleans as the program writes them
    QTest::newRow("true") << QJsonValue(true) << true;
    QTest::newRow("false") << QJsonValue(false) << false;
    // Numbers: zero is false, anything else true
    QTest::newRow("one") << QJsonValue(1) << true;
    QTest::newRow("negative fraction") << QJsonValue(-0.5) << true;
    QTest::newRow("zero") << QJsonValue(0) << false;
    // Text: only the word true, as a hand-edited file might hold it
    QTest::newRow("text true") << QJsonValue("true") << true;
    QTest::newRow("text TRUE with spaces") << QJsonValue(" TRUE ") << true;
    QTest::newRow("text false") << QJsonValue("false") << false;
    QTest::newRow("text yes") << QJsonValue("yes") << false;
    QTest::newRow("text 1") << QJsonValue("1") << false;
    QTest::newRow("empty text") << QJsonValue("") << false;
    // No value, or one that is not a choice
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("array holding true") << QJsonValue(QJsonArray{true}) << false;
    QTest::newRow("empty object") << QJsonValue(QJsonObject()) << false;
}

void tst_MavSettings::isTrue()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, expected);
    QCOMPARE(IsTrue(value), expected);
}

QTEST_GUILESS_MAIN(tst_MavSettings)
#include "tst_mavsettings.moc"
