#ifndef VELLUMAR_WIDGETS_PICTURES_H
#define VELLUMAR_WIDGETS_PICTURES_H

#include <QIcon>
#include <QImage>

// The program's pictures, files that ship beside it. Each accessor loads its picture
// on first use and hands out the same object from then on; when the load gives
// nothing (a null picture), the next call tries again.
//
// Files are found through the "pictures" search path of QDir. Unless someone has set
// that path, the folder where the install puts the pictures, relative to the running
// program, is registered for it on first use.

// The program icon: one icon holding the 64 px and the 128 px drawing.
const QIcon &imgIcon64();

// The drop symbol for the dark and for the light appearance. Not const: the drop area
// sets the picture's resolution before it draws it.
QImage &drop_dark();
QImage &drop_light();

#endif // VELLUMAR_WIDGETS_PICTURES_H
