#include "render/base/Mipmaps.h"

#include <QtTest>

class TestMipmaps : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void meanOfTheSquare();
    void narrowSideKeepsItsPixel();
    void nullPicture();
};

void TestMipmaps::sizes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QList<QSize>>("levels");
    // The balloon's picture: odd halves drop their last row and column.
    QTest::addRow("600x600") << QSize(600, 600)
                             << QList<QSize>{{600, 600}, {300, 300}, {150, 150}, {75, 75}, {37, 37},
                                             {18, 18},   {9, 9},     {4, 4},     {2, 2},   {1, 1}};
    QTest::addRow("wide") << QSize(5, 2) << QList<QSize>{{5, 2}, {2, 1}, {1, 1}};
    QTest::addRow("tall") << QSize(1, 4) << QList<QSize>{{1, 4}, {1, 2}, {1, 1}};
    QTest::addRow("one pixel") << QSize(1, 1) << QList<QSize>{{1, 1}};
}

void TestMipmaps::sizes()
{
    QFETCH(QSize, picture);
    QFETCH(QList<QSize>, levels);
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QVector<QImage> made = mipmapLevels(image);
    QList<QSize> sizes;
    for (const QImage& level : made) {
        sizes.append(level.size());
        QCOMPARE(level.format(), QImage::Format_RGBA8888);
        // A plain picture stays plain at every level.
        QCOMPARE(level.pixel(level.width() - 1, level.height() - 1), qRgb(255, 0, 0));
    }
    QCOMPARE(sizes, levels);
}

// Each pixel of the next level is the rounded mean of the four it stands for, per channel.
void TestMipmaps::meanOfTheSquare()
{
    QImage image(2, 2, QImage::Format_RGBA8888);
    image.setPixelColor(0, 0, QColor(0, 0, 255, 255));
    image.setPixelColor(1, 0, QColor(255, 0, 0, 255));
    image.setPixelColor(0, 1, QColor(0, 100, 0, 255));
    image.setPixelColor(1, 1, QColor(1, 1, 1, 255));
    const QVector<QImage> made = mipmapLevels(image);
    QCOMPARE(made.size(), 2);
    QCOMPARE(made[0], image);
    QCOMPARE(made[1].pixelColor(0, 0), QColor(64, 25, 64, 255));
}

// Where one side is 1 wide, the pair along the other side is averaged, nothing outside it.
void TestMipmaps::narrowSideKeepsItsPixel()
{
    QImage image(4, 1, QImage::Format_RGBA8888);
    const QList<QColor> row{QColor(10, 20, 30), QColor(30, 40, 50), QColor(200, 200, 200),
                            QColor(100, 100, 100)};
    for (int x = 0; x < row.size(); ++x)
        image.setPixelColor(x, 0, row[x]);
    const QVector<QImage> made = mipmapLevels(image);
    QCOMPARE(made.size(), 3);
    QCOMPARE(made[1].pixelColor(0, 0), QColor(20, 30, 40));
    QCOMPARE(made[1].pixelColor(1, 0), QColor(150, 150, 150));
    QCOMPARE(made[2].pixelColor(0, 0), QColor(85, 90, 95));
}

void TestMipmaps::nullPicture()
{
    QVERIFY(mipmapLevels(QImage()).isEmpty());
}

QTEST_APPLESS_MAIN(TestMipmaps)
#include "tst_mipmaps.moc"
