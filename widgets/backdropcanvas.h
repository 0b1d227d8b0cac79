#ifndef VELLUMAR_WIDGETS_BACKDROPCANVAS_H
#define VELLUMAR_WIDGETS_BACKDROPCANVAS_H

#include <QIcon>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

// A drawing canvas that shows a backdrop picture, scaled to the canvas at the screen's
// resolution, and then lets its owner draw over it in Paint.
class BackdropCanvas : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackdropCanvas)

public:
    explicit BackdropCanvas(QWidget *parent = nullptr);

    QIcon backdrop() const { return mBackdrop; }
    void setBackdrop(const QIcon &backdrop);

signals:
    void Paint(QPainter &g);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon mBackdrop;
};

#endif // VELLUMAR_WIDGETS_BACKDROPCANVAS_H
