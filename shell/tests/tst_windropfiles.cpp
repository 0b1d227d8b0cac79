/*
 * Tests the drop window and NameWithExtension. Dropped entries are collected into marfDrop during
 * the drop event itself; a later run takes each entry whose last extension is .ass or .ssa, in
 * drop order, asks for a save path, converts it with ConvertASSToSRT and writes the result.
 * FakeSaveDialog replaces the save dialog through SetSaveFileDialog and records every call, and
 * init routes failure reports into mFailures, so each test can check which dialogs were asked,
 * what was written and what failed. Each test gets a new temporary directory, and cleanup deletes
 * every drop window left open.
 */
#include "conversion/assconverter.h"
#include "platform/application.h"
#include "platform/failurereport.h"
#include "shell/filedropcontrol.h"
#include "shell/filesavedialog.h"
#include "shell/processdrop.h"
#include "shell/windropfiles.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// The content of every ordinary test file; outputs are compared with ConvertASSToSRT of it, so the
// tests do not depend on the exact SRT text.
const QByteArray Dialogue = "[Events]\n"
                            "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                            "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,Hello\\Nthere\n";
// The older layout, whose dialogue lines no conversion takes: the result is empty.
const QByteArray NoCues = "[Events]\nDialogue: Marked=0,0:00:01.00,0:00:02.50,Default,,0,0,0,,Hi\n";

// Answers the save dialogs of a test: one answer per dialog, in order; an empty answer
// cancels. A hook may act while "the dialog is open".
struct FakeSaveDialog
{
    // Indexed by call number; value() gives an empty string beyond the end, so any dialog past the
    // last answer is cancelled.
    QStringList answers;
    // One suggested name per call, so its size is the number of dialogs asked so far.
    QStringList suggested;
    QList<QWidget *> parents;
    // Keeps only the last call's filter.
    QString filter;
    // Gets the zero-based call number before the answer is returned.
    std::function<void(int)> whileOpen;

    FakeSaveDialog()
    {
        // this is captured, so the object must stay alive while any run can still ask; the
        // destructor puts back an empty function, and with it the real dialog.
        SetSaveFileDialog([this](QWidget *parent, const SaveFileType &type, const QString &name) {
            // Counted before the append, so the first call is 0.
            const int call = suggested.size();
            suggested.append(name);
            parents.append(parent);
            filter = type.NameFilter();
            if (whileOpen)
                whileOpen(call);
            return answers.value(call);
        });
    }
    ~FakeSaveDialog() { SetSaveFileDialog({}); }
};

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed QVERIFY returns from this helper only, and the calling test carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as "<missing>", so it can never equal an expected content, the empty
    // one included.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds the files of a row: "F/" is a folder, "F/a.ass" a file inside it, "P|" a pipe
// named P; a name in `empty` holds no cues, every other file one.
void makeTree(const QDir &dir, const QStringList &names, const QStringList &empty = {})
{
    for (const QString &name : names) {
        if (name.endsWith(u'/')) {
            QVERIFY(dir.mkpath(name));
        } else if (name.endsWith(u'|')) {
#ifdef Q_OS_UNIX
            // chopped(1) strips the "|" marker; the pipe is readable and writable only by its
            // owner.
            QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(name.chopped(1))).constData(), 0600), 0);
#else
            QFAIL("pipes in the file system are a Unix thing");
#endif
        } else
            writeFile(dir.filePath(name), empty.contains(name) ? NoCues : Dialogue);
    }
}

void drop(winDropFiles *window, const QDir &dir, const QStringList &names)
{
    QList<QUrl> urls;
    // URLs keep the given order, which is the order the entries take in marfDrop.
    for (const QString &name : names)
        urls.append(QUrl::fromLocalFile(dir.filePath(name)));
    QMimeData data;
    data.setUrls(urls);
    auto *area = window->findChild<FileDropControl *>(QStringLiteral("ctlDrop"));
    // As a real drag does: Qt hands the drop to the widget that accepted the enter.
    const QPoint centre = area->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Both events are sent synchronously, so marfDrop is already filled when drop returns.
    QCoreApplication::sendEvent(area, &enter);
    QDropEvent event(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &event);
}

winDropFiles *shownWindow()
{
    auto *window = new winDropFiles;
    window->show();
    // Gives null if the window is not exposed within 20 seconds; callers check it with QVERIFY.
    return QTest::qWaitForWindowExposed(window, 20000) ? window : nullptr;
}

} // namespace

class TstWinDropFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nameWithExtension_replacesLastExtension_data();
    void nameWithExtension_replacesLastExtension();
    void window_hasDesignedProperties();
    void resize_keepsDropAreaMargins_data();
    void resize_keepsDropAreaMargins();
    void drop_collectsItemsAndDefersProcessing();
    void processDrop_convertsAcceptedEntries_data();
    void processDrop_convertsAcceptedEntries();
    void processDrop_replacesExistingFileAndWritesEmptyResult();
    void processDrop_failingEntryEndsRunAndNextDropStartsAfresh_data();
    void processDrop_failingEntryEndsRunAndNextDropStartsAfresh();
    void dropDuringDialog_isProcessedAfterTheRun();
    void twoWindows_processTheirOwnDrops();
    void closeShortcut_closesActiveWindowOnly();
    void realDialog_offersSrtTypeAndSuggestedName();

private:
    // A new directory per test, deleted in cleanup.
    QTemporaryDir *mDir = nullptr;
    QList<Platform::Failure> mFailures;
};

void TstWinDropFiles::init()
{
    mDir = new QTemporaryDir;
    QVERIFY(mDir->isValid());
    mFailures.clear();
    // Failures are collected here instead of being reported, until cleanup removes this reporter.
    Platform::setFailureReporter([this](const Platform::Failure &f) { mFailures.append(f); });
}

void TstWinDropFiles::cleanup()
{
    Platform::setFailureReporter({});
    // Held through QPointer so a window destroyed while an earlier one is deleted reads as null;
    // qobject_cast then gives null and it is not deleted twice.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows.append(w);
    for (const QPointer<QWidget> &w : std::as_const(windows)) {
        if (qobject_cast<winDropFiles *>(w))
            delete w;
    }
    delete mDir;
}

void TstWinDropFiles::nameWithExtension_replacesLastExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("expected");

    QTest::newRow("simple")               << "Movie.ass"    << "srt"  << "Movie.srt";
    QTest::newRow("two extensions")       << "Movie.en.ssa" << "srt"  << "Movie.en.srt";
    QTest::newRow("upper case")           << "MOVIE.ASS"    << "srt"  << "MOVIE.srt";
    QTest::newRow("extension with dot")   << "Movie.ass"    << ".srt" << "Movie.srt";
    // Only one leading dot is dropped from the extension, so "..srt" keeps one.
    QTest::newRow("only one dot dropped") << "Movie.ass"    << "..srt" << "Movie..srt";
    QTest::newRow("name is extension")    << ".ass"         << "srt"  << ".srt";
    QTest::newRow("trailing dot")         << "Movie."       << "srt"  << "Movie.srt";
    // With no dot the whole name is replaced, and the result has no dot.
    QTest::newRow("no dot")               << "readme"       << "srt"  << "srt";
    QTest::newRow("no file")              << ""             << "srt"  << "";
}

void TstWinDropFiles::nameWithExtension_replacesLastExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, ext);
    QFETCH(QString, expected);
    // An empty name stands for no file and gives a default QFileInfo; other names become paths in
    // the temporary folder, with no file created.
    const QFileInfo file = name.isEmpty() ? QFileInfo() : QFileInfo(QDir(mDir->path()).filePath(name));
    QCOMPARE(NameWithExtension(file, ext), expected);
}

void TstWinDropFiles::window_hasDesignedProperties()
{
    auto *window = new winDropFiles;
    QVERIFY(!window->isVisible());
    FileDropControl *area = window->ctlDrop();
    QCOMPARE(area->dOffset, 0.0);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window, 20000));

    QCOMPARE(window->windowTitle(), QStringLiteral("Vellumar"));
    QCOMPARE(area->Caption, QStringLiteral("Drop .ass or .ssa file(s)"));
    // dOffset is 0 before the window is shown and 66 afterwards.
    QCOMPARE(area->dOffset, 66.0); // set when the area opened
    QCOMPARE(area->focusPolicy(), Qt::NoFocus);
    QCOMPARE(area->parentWidget(), window->contentArea());
    QVERIFY(area->acceptDrops());
    // Only the drop area accepts drops, so a drop on the margin around it is refused.
    QVERIFY(!window->acceptDrops() && !window->contentArea()->acceptDrops()); // not the margin
    QVERIFY(window->marfDrop.isEmpty());
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(window->FileOpen()->text(), QStringLiteral("Open..."));
}

void TstWinDropFiles::resize_keepsDropAreaMargins_data()
{
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QRect>("area");

    // An invalid size leaves the window as designed: content 312 by 300, with the area inset 20 on
    // every side, giving 272 by 260.
    QTest::newRow("designed")      << QSize()          << QSize(312, 300) << QRect(20, 20, 272, 260);
    QTest::newRow("minimum")       << QSize(300, 300)  << QSize(300, 300) << QRect(20, 20, 260, 260);
    // A request below 300 by 300 is held at the minimum.
    QTest::newRow("below minimum") << QSize(200, 150)  << QSize(300, 300) << QRect(20, 20, 260, 260);
    QTest::newRow("large")         << QSize(900, 700)  << QSize(900, 700) << QRect(20, 20, 860, 660);
}

void TstWinDropFiles::resize_keepsDropAreaMargins()
{
    QFETCH(QSize, requested);
    QFETCH(QSize, content);
    QFETCH(QRect, area);

    winDropFiles *window = shownWindow();
    QVERIFY(window);
    if (requested.isValid())
        window->resize(requested + (window->size() - window->contentArea()->size()));
    // Polled because the window system may apply the resize later.
    QTRY_COMPARE_WITH_TIMEOUT(window->contentArea()->size(), content, 20000);
    QCOMPARE(window->ctlDrop()->geometry(), area);
}

void TstWinDropFiles::drop_collectsItemsAndDefersProcessing()
{
    const QDir dir(mDir->path());
    makeTree(dir, {"b.ass", "a.ass", "c.txt"});
    FakeSaveDialog dialog;
    winDropFiles *window = shownWindow();
    QVERIFY(window);

    // b.ass comes first because entries keep drop order, and c.txt is collected even though no
    // dialog is asked for it.
    drop(window, dir, {"b.ass", "a.ass", "c.txt"});
    // Nothing is read or asked inside the drop event itself.
    QVERIFY(dialog.suggested.isEmpty());
    QCOMPARE(window->marfDrop.size(), 3);
    QCOMPARE(window->marfDrop.at(0).fileName(), QStringLiteral("b.ass"));
    QCOMPARE(window->marfDrop.at(2).fileName(), QStringLiteral("c.txt"));

    QTRY_COMPARE_WITH_TIMEOUT(dialog.suggested, (QStringList{"b.srt", "a.srt"}), 20000);
    // Gives a second run time to happen; with none, the count stays at two.
    QTest::qWait(20); // one drop, one run: no second pass over the same files
    QCOMPARE(dialog.suggested.size(), 2);
    QVERIFY(window->marfDrop.isEmpty());
    QCOMPARE(dialog.filter, QStringLiteral("SubRip/SRT Subtitles (*.srt)"));
    // The dialog is parented to the window that got the drop.
    QCOMPARE(dialog.parents.first(), window);
}

void TstWinDropFiles::processDrop_convertsAcceptedEntries_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("answers"); // output names; "" cancels that dialog
    QTest::addColumn<QStringList>("suggested");

    QTest::newRow("one file")
        << QStringList{"Movie.ass"} << QStringList{"Movie.ass"}
        << QStringList{"out.srt"} << QStringList{"Movie.srt"};
    // Extensions are matched in any letter case; the suggested name keeps the base as it was and
    // ends in lower-case "srt".
    QTest::newRow("names in any letter case")
        << QStringList{"Movie.en.ass", "MOVIE.ASS", "Show.SsA"} << QStringList{"Movie.en.ass", "MOVIE.ASS", "Show.SsA"}
        << QStringList{"1.srt", "2.srt", "3.srt"} << QStringList{"Movie.en.srt", "MOVIE.srt", "Show.srt"};
    // Only a last extension of ass or ssa counts: "assx", a further ".bak" and a bare name "ass"
    // with no dot are all passed over.
    QTest::newRow("other names passed over")
        << QStringList{"Notes.txt", "film.assx", "film.ass.bak", "ass"} << QStringList{"Notes.txt", "film.assx", "film.ass.bak", "ass"}
        << QStringList{} << QStringList{};
    // one dropped folder stands for what is directly inside it
    QTest::newRow("one folder, one level")
        << QStringList{"F/a.ass", "F/b.SSA", "F/c.txt", "F/d/e.ass"} << QStringList{"F"}
        << QStringList{"a.srt", "b.srt"} << QStringList{"a.srt", "b.srt"};
    QTest::newRow("empty folder")
        << QStringList{"F/"} << QStringList{"F"} << QStringList{} << QStringList{};
    // Folders are only opened when a folder is the sole dropped entry; otherwise they are passed
    // over.
    QTest::newRow("two folders not opened")
        << QStringList{"A/a.ass", "B/b.ass"} << QStringList{"A", "B"} << QStringList{} << QStringList{};
    QTest::newRow("folder among files not opened")
        << QStringList{"F/a.ass", "Movie.ass"} << QStringList{"F", "Movie.ass"}
        << QStringList{"out.srt"} << QStringList{"Movie.srt"};
    // A cancel skips only that file; the next files are still asked for.
    QTest::newRow("first dialog cancelled")
        << QStringList{"1.ass", "2.ass", "3.ass"} << QStringList{"1.ass", "2.ass", "3.ass"}
        << QStringList{"", "two.srt", "three.srt"} << QStringList{"1.srt", "2.srt", "3.srt"};
    QTest::newRow("every dialog cancelled")
        << QStringList{"1.ass", "2.ass"} << QStringList{"1.ass", "2.ass"}
        << QStringList{"", ""} << QStringList{"1.srt", "2.srt"};
}

void TstWinDropFiles::processDrop_convertsAcceptedEntries()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, suggested);

    const QDir dir(mDir->path());
    makeTree(dir, files);
    QVERIFY(dir.mkpath(QStringLiteral("out")));
    const QDir out(dir.filePath(QStringLiteral("out")));
    FakeSaveDialog dialog;
    for (const QString &answer : std::as_const(answers))
        dialog.answers.append(answer.isEmpty() ? QString() : out.filePath(answer));
    winDropFiles *window = shownWindow();
    QVERIFY(window);

    drop(window, dir, dropped);
    // mbProcessing is false once the run has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!window->mbProcessing, 20000);

    QCOMPARE(dialog.suggested, suggested);
    QVERIFY(mFailures.isEmpty());
    QVERIFY(window->marfDrop.isEmpty());
    QStringList written;
    for (const QString &answer : std::as_const(answers)) {
        if (!answer.isEmpty()) {
            written.append(answer);
            QCOMPARE(readFile(out.filePath(answer)), ConvertASSToSRT(QByteArrayView(Dialogue)));
        }
    }
    // The out folder must hold exactly the written files; written is sorted to compare with
    // entryList's by-name order.
    QCOMPARE(out.entryList(QDir::Files, QDir::Name), written.isEmpty() ? QStringList() : [&] {
        written.sort();
        return written;
    }());
    // No input is touched.
    for (const QString &name : std::as_const(files)) {
        // Folder entries are skipped; every file must still hold the content it was made with.
        if (!name.endsWith(u'/'))
            QCOMPARE(readFile(dir.filePath(name)), Dialogue);
    }
}

void TstWinDropFiles::processDrop_replacesExistingFileAndWritesEmptyResult()
{
    const QDir dir(mDir->path());
    // Old.ssa holds no cues, so its conversion is empty.
    makeTree(dir, {"Movie.ass", "Old.ssa"}, {"Old.ssa"});
    // Longer than the converted text, so the full comparison shows the file is replaced whole
    // rather than overwritten from its start.
    writeFile(dir.filePath(QStringLiteral("existing.srt")), "an older file, much longer than the new one\n");
    FakeSaveDialog dialog;
    dialog.answers = {dir.filePath(QStringLiteral("existing.srt")), dir.filePath(QStringLiteral("empty.srt"))};
    winDropFiles *window = shownWindow();
    QVERIFY(window);

    drop(window, dir, {"Movie.ass", "Old.ssa"});
    QTRY_VERIFY_WITH_TIMEOUT(!window->mbProcessing, 20000);

    QCOMPARE(readFile(dir.filePath(QStringLiteral("existing.srt"))), ConvertASSToSRT(QByteArrayView(Dialogue)));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("empty.srt"))));
    // An empty result still creates the chosen file, with no bytes.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("empty.srt"))), QByteArray());
}

void TstWinDropFiles::processDrop_failingEntryEndsRunAndNextDropStartsAfresh_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("firstAnswer"); // the answer to the failing entry's dialog, if it gets one
    QTest::addColumn<QStringList>("dialogsBeforeFailure");
    QTest::addColumn<QString>("namedInMessage");

    // A folder named like a subtitle is accepted by its name and then cannot be read.
    QTest::newRow("read fails")  << QStringList{"Broken.ass/", "After.ass", "Next.ass"} << ""
                                 << QStringList{} << "Broken.ass";
#ifdef Q_OS_UNIX
    // A pipe would hold the read until something writes to it.
    QTest::newRow("not a plain file") << QStringList{"Broken.ass|", "After.ass", "Next.ass"} << ""
                                      << QStringList{} << "Broken.ass";
#endif
    // The dialog is asked for Broken.ass, and the answer lies in a folder that does not exist, so
    // writing fails and the message names the output file.
    QTest::newRow("write fails") << QStringList{"Broken.ass", "After.ass", "Next.ass"} << "no such folder/out.srt"
                                 << QStringList{"Broken.srt"} << "out.srt";
}

void TstWinDropFiles::processDrop_failingEntryEndsRunAndNextDropStartsAfresh()
{
    QFETCH(QStringList, files);
    QFETCH(QString, firstAnswer);
    QFETCH(QStringList, dialogsBeforeFailure);
    QFETCH(QString, namedInMessage);

    const QDir dir(mDir->path());
    makeTree(dir, files);
    FakeSaveDialog dialog;
    // Only the write-fail row gets an answer; in the other rows the failure comes before any
    // dialog.
    if (!firstAnswer.isEmpty())
        dialog.answers.append(dir.filePath(firstAnswer));
    winDropFiles *window = shownWindow();
    QVERIFY(window);

    // The failure also logs a critical message starting with "Unhandled"; declaring it keeps Qt
    // from counting it against the test.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Unhandled")));
    // Broken.ass is one of two dropped entries, so as a folder it is taken by its name and not
    // opened.
    drop(window, dir, {"Broken.ass", "After.ass"});
    QTRY_COMPARE_WITH_TIMEOUT(mFailures.size(), 1, 20000);
    QCOMPARE(mFailures.first().kind, QStringLiteral("SubtitleFileError"));
    QVERIFY2(mFailures.first().message.contains(namedInMessage), qPrintable(mFailures.first().message));
    QCOMPARE(dialog.suggested, dialogsBeforeFailure); // the run ended before After.ass
    // A failed run leaves both entries in the list.
    QCOMPARE(window->marfDrop.size(), 2);             // and left its list as it was

    // The fake picks an answer by call number, so earlier calls are padded in and next.srt lands
    // on the next call's index.
    dialog.answers = dialog.suggested; // keep the answers aligned with the dialogs
    dialog.answers.append(dir.filePath(QStringLiteral("next.srt")));
    drop(window, dir, {"Next.ass"});
    QTRY_COMPARE_WITH_TIMEOUT(dialog.suggested, dialogsBeforeFailure + QStringList{"Next.srt"}, 20000);
    // After the new drop only Next.ass is asked for, and the list ends empty: the two entries left
    // by the failed run are not retried.
    QTRY_VERIFY_WITH_TIMEOUT(window->marfDrop.isEmpty(), 20000);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("next.srt"))), ConvertASSToSRT(QByteArrayView(Dialogue)));
}

void TstWinDropFiles::dropDuringDialog_isProcessedAfterTheRun()
{
    const QDir dir(mDir->path());
    makeTree(dir, {"a.ass", "b.ass", "c.ass", "d.ass"});
    FakeSaveDialog dialog;
    dialog.answers = {dir.filePath(QStringLiteral("a.srt")), dir.filePath(QStringLiteral("b.srt")),
                      dir.filePath(QStringLiteral("c.srt")), dir.filePath(QStringLiteral("d.srt"))};
    winDropFiles *window = shownWindow();
    QVERIFY(window);
    QList<QFileInfo> listDuringRun;
    // At the first dialog two more drops arrive while the run is still going.
    dialog.whileOpen = [&](int call) {
        if (call == 0) {
            drop(window, dir, {"c.ass"});
            drop(window, dir, {"d.ass"});
            listDuringRun = window->marfDrop;
        }
    };

    drop(window, dir, {"a.ass", "b.ass"});
    QTRY_COMPARE_WITH_TIMEOUT(dialog.suggested, (QStringList{"a.srt", "b.srt", "c.srt", "d.srt"}), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!window->mbProcessing, 20000);
    // Drops made during a run do not join its list: marfDrop still holds a.ass and b.ass, and
    // c.ass and d.ass come after the run, in drop order.
    QCOMPARE(listDuringRun.size(), 2);
    QCOMPARE(listDuringRun.at(1).fileName(), QStringLiteral("b.ass"));
    for (const QString &name : QStringList{"a.srt", "b.srt", "c.srt", "d.srt"})
        QVERIFY(QFileInfo::exists(dir.filePath(name)));
}

void TstWinDropFiles::twoWindows_processTheirOwnDrops()
{
    const QDir dir(mDir->path());
    makeTree(dir, {"one.ass", "two.ass"});
    // No answers are set, so every dialog is cancelled.
    FakeSaveDialog dialog; // every dialog cancelled
    winDropFiles *first = shownWindow();
    winDropFiles *second = shownWindow();
    QVERIFY(first && second);

    drop(first, dir, {"one.ass"});
    drop(second, dir, {"two.ass"});
    // Each window keeps its own list.
    QCOMPARE(first->marfDrop.first().fileName(), QStringLiteral("one.ass"));
    QCOMPARE(second->marfDrop.first().fileName(), QStringLiteral("two.ass"));
    QTRY_COMPARE_WITH_TIMEOUT(dialog.suggested.size(), 2, 20000);
    QCOMPARE(dialog.suggested, (QStringList{"one.srt", "two.srt"}));
    // Each dialog is parented to the window that got its drop, in the order of the drops.
    QCOMPARE(dialog.parents, (QList<QWidget *>{first, second}));
}

void TstWinDropFiles::closeShortcut_closesActiveWindowOnly()
{
    winDropFiles *first = shownWindow();
    winDropFiles *second = shownWindow();
    QVERIFY(first && second);
    QPointer<winDropFiles> secondAlive(second);
    // The second window must be active for Ctrl+W to reach it.
    second->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(second, 20000));

    QTest::keyClick(second, Qt::Key_W, Qt::ControlModifier); // "Close", Ctrl+W
    // The QPointer becomes null once the window is destroyed, so closing it also deletes it.
    QTRY_VERIFY_WITH_TIMEOUT(!secondAlive, 20000);
    QVERIFY(first->isVisible());
}

void TstWinDropFiles::realDialog_offersSrtTypeAndSuggestedName()
{
    const QDir dir(mDir->path());
    makeTree(dir, {"Movie.en.ass"});
    const QString chosen = dir.filePath(QStringLiteral("chosen.srt"));
    winDropFiles *window = shownWindow();
    QVERIFY(window);

    // The dialog runs its own event loop inside the processing, so it is answered from a
    // timer, and only once it is really up. Whatever goes wrong, it is closed: a dialog
    // left open would hold the run, and this test, for ever.
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString suggested;
    bool saveEnabled = false;
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        // Polled every 20 ms until the modal widget is a visible QFileDialog.
        auto *fileDialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!fileDialog || !fileDialog->isVisible())
            return;
        poll.stop();
        answered = true;
        // The guard rejects the dialog on every return below unless dismissed.
        auto closeAnyway = qScopeGuard([fileDialog] { fileDialog->reject(); });
        filters = fileDialog->nameFilters();
        mode = fileDialog->acceptMode();
        auto *nameField = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = fileDialog->findChild<QDialogButtonBox *>();
        QPushButton *save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        // Without the name field or the Save button the guard just closes the dialog, and
        // saveEnabled stays false, so the test fails.
        if (!nameField || !save)
            return;
        suggested = nameField->text();
        // Answer as a user does: type the path into the name field and press Save.
        nameField->setText(chosen);
        // Save is only enabled once the field holds a name, so this also checks that the typed
        // path was accepted.
        saveEnabled = save->isEnabled();
        if (saveEnabled)
            save->click();
        // The guard is only dismissed once the click has closed the dialog itself.
        if (!fileDialog->isVisible())
            closeAnyway.dismiss();
    });
    poll.start();

    drop(window, dir, {"Movie.en.ass"});
    // answered is set by the timer, so this waits both for the dialog to be seen and for the run
    // to end.
    QTRY_VERIFY_WITH_TIMEOUT(answered && !window->mbProcessing, 20000);
    QCOMPARE(mFailures.size(), 0);
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QCOMPARE(filters, QStringList{"SubRip/SRT Subtitles (*.srt)"});
    QCOMPARE(suggested, QStringLiteral("Movie.en.srt"));
    QVERIFY(saveEnabled);
    QCOMPARE(readFile(chosen), ConvertASSToSRT(QByteArrayView(Dialogue)));
}

int main(int argc, char **argv)
{
    Platform::Application app(argc, argv);
    TstWinDropFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windropfiles.moc"
