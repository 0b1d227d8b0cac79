#include "testsupport/messageboxanswerer.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>

MessageBoxAnswerer::MessageBoxAnswerer()
{
    connect(&mTimer, &QTimer::timeout, this, &MessageBoxAnswerer::answer);
    mTimer.start(20);
}

void MessageBoxAnswerer::answer()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    Shown shown{box->text(), box->informativeText(), box->detailedText(), {}};
    for (const QLabel *label : box->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            shown.labels.append({label->text(), label->textFormat(), label->font().bold()});
    }
    std::sort(shown.labels.begin(), shown.labels.end(),
              [](const Label &a, const Label &b) { return a.text < b.text; });
    mShown.append(shown);
    box->accept();
}
