#include "app/windropfiles.h"

#include "app/dropwalk.h"
#include "app/filesavedialog.h"
#include "app/mbmain.h"
#include "platform/deferred.h"
#include "platform/failurereport.h"
#include "platform/menuitems.h"
#include "widgets/filedropcontrol.h"

#include <QMenuBar>
#include <QScopeGuard>

namespace {

const QString DropAreaName = QStringLiteral("ctlDrop");
const QString DropAreaCaption = QStringLiteral("Drop .ass or .ssa file(s)");
constexpr int DropAreaMargin = 20;
// The dash offset from which the outline's march starts once the area is open.
constexpr double OpenedDashOffset = 66.0;

} // namespace

winDropFiles::winDropFiles(QWidget *parent)
    : DesignedWindow(parent)
{
    build();
}

winDropFiles::~winDropFiles() = default;

void winDropFiles::Layout()
{
    mbMain::Instance()->ShowIn(this);
    Platform::WindowDesign design;
    design.title = QStringLiteral("Vellumar");
    design.contentSize = {312, 300};
    design.minimumContentSize = {300, 300};
    design.maximumContentSize = {32000, 32000};
    design.resizable = true;
    design.minimiseButton = true;
    design.maximiseButton = true;
    applyDesign(design);
}

void winDropFiles::CreateControls0()
{
    auto *control = new FileDropControl;
    const QSize content = designedContentSize();
    addControl(DropAreaName, control,
               QRect(DropAreaMargin, DropAreaMargin, content.width() - 2 * DropAreaMargin,
                     content.height() - 2 * DropAreaMargin),
               Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);

    FileDropControl *area = ctlDrop();
    area->Caption = DropAreaCaption;
    area->dOffset = 0.0;
    area->setFocusPolicy(Qt::NoFocus);
    area->setAutoFillBackground(false);
    // The handlers run inside the control's event handling: a failure goes to the report
    // rather than through Qt's signal code.
    connect(area, &FileDropControl::DropObject, this,
            [this, area](const QList<QUrl> &items, Qt::DropAction iAction) {
                Platform::runGuarded([&] { ctlDrop_DropObject(area, items, iAction); });
            });
    connect(area, &FileDropControl::Open, this,
            [this, area] { Platform::runGuarded([&] { ctlDrop_Open(area); }); });
}

FileDropControl *winDropFiles::ctlDrop() const
{
    return control<FileDropControl>(DropAreaName);
}

void winDropFiles::ctlDrop_DropObject(FileDropControl *, const QList<QUrl> &items, Qt::DropAction)
{
    // Only items that carry a local file or folder can be processed; others are passed over.
    QList<QFileInfo> dropped;
    for (const QUrl &item : items) {
        if (item.isLocalFile())
            dropped.append(QFileInfo(item.toLocalFile()));
    }
    if (dropped.isEmpty())
        return;
    if (mbProcessing) {
        mDropsWaiting.append(dropped);
        return;
    }
    marfDrop = dropped;
    scheduleProcessing();
}

void winDropFiles::scheduleProcessing()
{
    mbProcessing = true;
    // Files are read and dialogs shown only after the drop event has returned.
    Platform::callLater(0, this, [this] { ProcessDrop(); });
}

void winDropFiles::ProcessDrop()
{
    // However the run ends, a drop that came in meanwhile is processed next.
    const auto runEnded = qScopeGuard([this] {
        mbProcessing = false;
        if (!mDropsWaiting.isEmpty()) {
            marfDrop = mDropsWaiting.takeFirst();
            scheduleProcessing();
        }
    });
    walkDrop(marfDrop, [this](const SaveFileType &type, const QString &suggestedName) {
        return AskSaveFileName(this, type, suggestedName);
    });
}

void winDropFiles::ctlDrop_Open(FileDropControl *oSender)
{
    oSender->dOffset = OpenedDashOffset;
}

QAction *winDropFiles::menuItem(const char *name) const
{
    return Platform::findMenuItem(menuBar(), QString::fromLatin1(name));
}

QAction *winDropFiles::HelpMenu() const { return menuItem("HelpMenu"); }
QAction *winDropFiles::HelpCheckforUpdates() const { return menuItem("HelpCheckforUpdates"); }
QAction *winDropFiles::UntitledSeparator0() const { return menuItem("UntitledSeparator0"); }
QAction *winDropFiles::HelpDonate() const { return menuItem("HelpDonate"); }
QAction *winDropFiles::HelpAbout() const { return menuItem("HelpAbout"); }
QAction *winDropFiles::EditMenu() const { return menuItem("EditMenu"); }
QAction *winDropFiles::EditSelectAll() const { return menuItem("EditSelectAll"); }
QAction *winDropFiles::EditSeparator2() const { return menuItem("EditSeparator2"); }
QAction *winDropFiles::EditClear() const { return menuItem("EditClear"); }
QAction *winDropFiles::EditPaste() const { return menuItem("EditPaste"); }
QAction *winDropFiles::EditCopy() const { return menuItem("EditCopy"); }
QAction *winDropFiles::EditCut() const { return menuItem("EditCut"); }
QAction *winDropFiles::EditSeparator1() const { return menuItem("EditSeparator1"); }
QAction *winDropFiles::EditUndo() const { return menuItem("EditUndo"); }
QAction *winDropFiles::FileMenu() const { return menuItem("FileMenu"); }
QAction *winDropFiles::FileQuit() const { return menuItem("FileQuit"); }
QAction *winDropFiles::FileClose() const { return menuItem("FileClose"); }
QAction *winDropFiles::UntitledSeparator1() const { return menuItem("UntitledSeparator1"); }
QAction *winDropFiles::FileOpen() const { return menuItem("FileOpen"); }
