#include <QtTest>

#include <limits>

#include "pictures/Numbers.h"

using pictures::RoundHalfEven;
using pictures::ToInt16;
using pictures::ToPixels;

class NumbersTest : public QObject {
    Q_OBJECT

private slots:
    void roundsHalvesToEven_data();
    void roundsHalvesToEven();
    void sixteenBitsReportTheOverflow_data();
    void sixteenBitsReportTheOverflow();
    void pixelsRoundAndStayWithinReach_data();
    void pixelsRoundAndStayWithinReach();
};

void NumbersTest::roundsHalvesToEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qlonglong>("rounded");
    QTest::newRow("0.5") << 0.5 << 0LL;
    QTest::newRow("1.5") << 1.5 << 2LL;
    QTest::newRow("2.5") << 2.5 << 2LL;
    QTest::newRow("2.5001") << 2.5001 << 3LL;
    QTest::newRow("-0.5") << -0.5 << 0LL;
    QTest::newRow("-1.5") << -1.5 << -2LL;
    QTest::newRow("-2.6") << -2.6 << -3LL;
    QTest::newRow("307.5 - 2.5") << 307.5 - 2.5 << 305LL;
}

void NumbersTest::roundsHalvesToEven() {
    QFETCH(double, value);
    QFETCH(qlonglong, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
}

void NumbersTest::sixteenBitsReportTheOverflow_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("converted");
    QTest::newRow("largest") << 32767.0 << true << 32767;
    QTest::newRow("rounds down to the largest") << 32767.4 << true << 32767;
    QTest::newRow("half above the largest") << 32767.5 << false << 0;
    QTest::newRow("one above") << 32768.0 << false << 0;
    QTest::newRow("smallest") << -32768.0 << true << -32768;
    QTest::newRow("half below the smallest rounds to it") << -32768.5 << true << -32768;
    QTest::newRow("one below") << -32769.0 << false << 0;
    QTest::newRow("a size of 40000") << 40000.0 << false << 0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << 0;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << 0;
    QTest::newRow("half to even") << 600.5 << true << 600;
}

void NumbersTest::sixteenBitsReportTheOverflow() {
    QFETCH(double, value);
    QFETCH(bool, fits);
    QFETCH(int, converted);
    const auto result = ToInt16(value);
    QCOMPARE(result.has_value(), fits);
    if (fits) QCOMPARE(int(*result), converted);
}

void NumbersTest::pixelsRoundAndStayWithinReach_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("pixels");
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("3.5") << 3.5 << 4;
    QTest::newRow("-0.5") << -0.5 << 0;
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("a bar three screens high") << -48600.0 << -48600;
    QTest::newRow("just within reach") << 1073741823.6 << 1073741824;
    QTest::newRow("far beyond") << 1e12 << 1073741824;
    QTest::newRow("far below") << -1e12 << -1073741824;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 1073741824;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void NumbersTest::pixelsRoundAndStayWithinReach() {
    QFETCH(double, value);
    QFETCH(int, pixels);
    QCOMPARE(ToPixels(value), pixels);
}

QTEST_APPLESS_MAIN(NumbersTest)
#include "tst_numbers.moc"
