#ifndef VELLUMAR_APP_FILESAVEDIALOG_H
#define VELLUMAR_APP_FILESAVEDIALOG_H

#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// One file type a save dialog offers, e.g. {"SubRip/SRT Subtitles", ".srt"}.
struct SaveFileType
{
    QString sName;
    QString sExtension;

    // The type as a QFileDialog name filter: "SubRip/SRT Subtitles (*.srt)".
    QString NameFilter() const;
};

// Asks modally where to save, offering type and suggestedName. The dialog opens in the
// folder of the latest save in this run of the program, and a name typed without type's
// extension is given it. Returns the chosen path, or an empty string when the user cancels.
QString AskSaveFileName(QWidget *parent, const SaveFileType &type, const QString &suggestedName);

// The real dialog (a QFileDialog) is the default answer; tests put their own in its place.
// Returns the one it replaces; an empty function restores the real dialog.
using SaveFileDialog =
    std::function<QString(QWidget *parent, const SaveFileType &type, const QString &suggestedName)>;
SaveFileDialog SetSaveFileDialog(SaveFileDialog dialog);

#endif // VELLUMAR_APP_FILESAVEDIALOG_H
