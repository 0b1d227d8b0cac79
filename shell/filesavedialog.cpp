/*
 * Asks for a save path with a Qt save dialog, unless a replacement function has been installed
 * with SetSaveFileDialog, in which case that function answers instead. The replacement lives in
 * one static slot for the whole program.
 */
#include "shell/filesavedialog.h"

#include <QFileDialog>

namespace {

SaveFileDialog &answeringDialog()
{
    static SaveFileDialog dialog;
    return dialog;
}

QString showFileDialog(QWidget *parent, const SaveFileType &type, const QString &suggestedName)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(type.NameFilter());
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // A cancelled dialog, or an empty selection through value(0), both give an empty path.
    return dialog.selectedFiles().value(0);
}

} // namespace

QString SaveFileType::NameFilter() const
{
    // A type named "SubRip/SRT Subtitles" with extension ".srt" gives "SubRip/SRT Subtitles
    // (*.srt)".
    return QStringLiteral("%1 (*%2)").arg(sName, sExtension);
}

QString AskSaveFileName(QWidget *parent, const SaveFileType &type, const QString &suggestedName)
{
    if (const SaveFileDialog &dialog = answeringDialog())
        return dialog(parent, type, suggestedName);
    return showFileDialog(parent, type, suggestedName);
}

SaveFileDialog SetSaveFileDialog(SaveFileDialog dialog)
{
    // Returns the one it replaces, so a caller can put it back; passing an empty function makes
    // the real dialog answer again.
    return std::exchange(answeringDialog(), std::move(dialog));
}
