#include "platform/messagedialog.h"

#include <QLabel>
#include <QMessageBox>

namespace Platform {

namespace {

// Any text without markup: it only makes Qt create the informative label.
const QString NoMarkup = QStringLiteral(" ");

void makeHeadlineBold(QMessageBox &box)
{
    // Qt names the label that shows the box's text; it has no accessor.
    if (auto *headline = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = headline->font();
        bold.setBold(true);
        headline->setFont(bold);
    }
}

} // namespace

void showMessage(QMessageBox &box, const QString &text, const QString &informativeText)
{
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    if (!informativeText.isEmpty()) {
        // The box's text format does not reach the informative label, which Qt makes on
        // first use and leaves detecting rich text. So it is made with a text that holds no
        // markup and turned plain before it is given the real one; no markup ever reaches a
        // label that would read it.
        box.setInformativeText(NoMarkup);
        const QList<QLabel *> labels = box.findChildren<QLabel *>();
        for (QLabel *label : labels)
            label->setTextFormat(Qt::PlainText);
        box.setInformativeText(informativeText);
    }
    makeHeadlineBold(box);
    box.exec();
}

} // namespace Platform
