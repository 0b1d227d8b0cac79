#include "app/filesavedialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

const QString ReplaceQuestion = QStringLiteral("\"%1\" already exists.\nDo you want to replace it?");

SaveFileDialog &answeringDialog()
{
    static SaveFileDialog dialog;
    return dialog;
}

// Where the latest save of this run went; empty before the first, when the dialog opens
// wherever Qt opens it. Not kept across runs.
QString &lastSaveFolder()
{
    static QString folder;
    return folder;
}

// path with extension (".srt") added unless its name already ends in it, letter case
// ignored. A dot inside the name does not make another extension: "movie.en" is saved as
// "movie.en.srt". A trailing dot stands for the extension left out: "movie." gives
// "movie.srt".
QString withExtension(const QString &path, const QString &extension)
{
    if (path.endsWith(extension, Qt::CaseInsensitive))
        return path;
    return path.endsWith(u'.') ? path + extension.mid(1) : path + extension;
}

bool confirmReplace(QWidget *parent, const QString &title, const QString &path)
{
    QMessageBox question(QMessageBox::Warning, title,
                         ReplaceQuestion.arg(QFileInfo(path).fileName()),
                         QMessageBox::Yes | QMessageBox::No, parent);
    // A file name is shown as it is, never read as markup.
    question.setTextFormat(Qt::PlainText);
    question.setDefaultButton(QMessageBox::No);
    return question.exec() == QMessageBox::Yes;
}

QString showFileDialog(QWidget *parent, const SaveFileType &type, const QString &suggestedName)
{
    QString folder = lastSaveFolder();
    QString name = suggestedName;
    for (;;) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(type.NameFilter());
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            dialog.setDirectory(folder);
        dialog.selectFile(name);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        const QString chosen = dialog.selectedFiles().value(0);
        const QString target = withExtension(chosen, type.sExtension);
        const QFileInfo targetInfo(target);
        // The dialog itself asks before replacing what the user typed; a file under the
        // completed name has not been asked about yet. Declined, the dialog comes back
        // with that name, as it stays open when its own question is declined.
        if (target == chosen || !targetInfo.exists() || confirmReplace(parent, dialog.windowTitle(), target)) {
            lastSaveFolder() = targetInfo.absolutePath();
            return target;
        }
        folder = targetInfo.absolutePath();
        name = targetInfo.fileName();
    }
}

} // namespace

QString SaveFileType::NameFilter() const
{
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
    return std::exchange(answeringDialog(), std::move(dialog));
}
