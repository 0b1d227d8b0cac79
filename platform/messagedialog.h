#ifndef PLATFORM_MESSAGEDIALOG_H
#define PLATFORM_MESSAGEDIALOG_H

class QMessageBox;
class QString;

namespace Platform {

// Shows box as a modal dialog, text as its bold headline and informativeText (if any)
// beneath it, and returns once the user has dismissed it. Both texts are shown exactly as
// given, never as rich text: they often carry what came from outside the program (a
// server's answer, an error string, a file name), and markup there would make the dialog
// load the resources it names and offer its links. Give box its icon, title, buttons and
// details first, but not its text or informative text.
void showMessage(QMessageBox &box, const QString &text, const QString &informativeText);

} // namespace Platform

#endif // PLATFORM_MESSAGEDIALOG_H
