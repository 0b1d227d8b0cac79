#include "widgets/pictures.h"

#include "widgets/filedropcontrol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The caches live for the whole process, so the test functions build on one another
// and run in the order they are declared.
class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noSearchPath_looksWhereInstalled();
    void missingFiles_giveNothingAndLoadLater();
    void dropSymbol_loadedOnceAndKept();
    void icon_onePictureWithTwoSizes();

private:
    void addPicture(const QString &fileName);
    void removePicture(const QString &fileName);

    QTemporaryDir mFolder;
};

void TestPictures::initTestCase()
{
    QVERIFY(mFolder.isValid());
}

void TestPictures::addPicture(const QString &fileName)
{
    QVERIFY(QFile::copy(QStringLiteral(VELLUMAR_PICTURES_SOURCE_DIR) + u'/' + fileName,
                        mFolder.filePath(fileName)));
}

void TestPictures::removePicture(const QString &fileName)
{
    QVERIFY(QFile::remove(mFolder.filePath(fileName)));
}

void TestPictures::noSearchPath_looksWhereInstalled()
{
    QDir::setSearchPaths(u"pictures"_s, {});
    QVERIFY(drop_dark().isNull()); // test programs do not sit where the program is installed
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/'
                                              + QStringLiteral(VELLUMAR_PICTURES_FROM_PROGRAM));
    QCOMPARE(QDir::searchPaths(u"pictures"_s), QStringList{installed});

    QDir::setSearchPaths(u"pictures"_s, {mFolder.path()});
}

void TestPictures::missingFiles_giveNothingAndLoadLater()
{
    QVERIFY(drop_light().isNull());
    QVERIFY(imgIcon64().isNull());

    // A drop area without its symbol draws nothing, and says so once.
    FileDropControl area;
    area.resize(272, 260);
    area.Caption = u"caption"_s;
    QImage painted(area.size(), QImage::Format_ARGB32);
    painted.fill(Qt::transparent);
    QTest::ignoreMessage(QtWarningMsg, "FileDropControl: the drop symbol picture could not be loaded");
    area.render(&painted, {}, {}, QWidget::RenderFlags());
    area.render(&painted, {}, {}, QWidget::RenderFlags());
    QImage blank(painted.size(), painted.format());
    blank.fill(Qt::transparent);
    QVERIFY(painted == blank);

    addPicture(u"drop_light.png"_s);
    addPicture(u"drop_dark.png"_s);
    QCOMPARE(drop_light().size(), QSize(512, 512));
    removePicture(u"drop_light.png"_s);
    removePicture(u"drop_dark.png"_s);
    // Loading the light symbol did not load the dark one while its file was there.
    QVERIFY(drop_dark().isNull());
}

void TestPictures::dropSymbol_loadedOnceAndKept()
{
    addPicture(u"drop_dark.png"_s);
    QImage &first = drop_dark();
    QVERIFY(!first.isNull());

    removePicture(u"drop_dark.png"_s);
    QCOMPARE(&drop_dark(), &first);
    QVERIFY(!drop_dark().isNull()); // kept, not read again from the missing file
    QCOMPARE(&drop_light(), &drop_light());
    QVERIFY(&drop_light() != &first);
}

void TestPictures::icon_onePictureWithTwoSizes()
{
    addPicture(u"imgIcon64.png"_s);
    addPicture(u"imgIcon64@2x.png"_s);
    const QIcon &icon = imgIcon64();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(64, 64), QSize(128, 128)}));
    QCOMPARE(icon.pixmap(QSize(64, 64), 2.0).size(), QSize(128, 128));
    QCOMPARE(icon.pixmap(QSize(64, 64), 1.0).size(), QSize(64, 64));

    removePicture(u"imgIcon64.png"_s);
    removePicture(u"imgIcon64@2x.png"_s);
    QCOMPARE(&imgIcon64(), &icon);
    QCOMPARE(imgIcon64().availableSizes().size(), 2);
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
