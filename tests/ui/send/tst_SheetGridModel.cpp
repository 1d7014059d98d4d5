// The sheet grid's model over a worksheet as read: cell values, the F1..Fn titles, the chosen
// phone column marked, and a model the views can follow through every change.

#include "TestRegistry.h"

#include "ui/send/SheetGridModel.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QTest>

namespace {

SheetTable SmallSheet()
{
    SheetTable t;
    t.columnNames = {"F1", "F2", "F3"};
    t.rows = {{"张三", "13800138000", QString()}, {"李四", "13900000001", "备注"}};
    return t;
}

} // namespace

class SheetGridModelTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheSheetAndItsChosenColumn()
    {
        SheetGridModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setTable(SmallSheet());
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("F2"));
        QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 1);
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("13900000001"));
        QVERIFY(model.data(model.index(0, 2)).toString().isEmpty());

        QVERIFY(!model.data(model.index(0, 1), Qt::BackgroundRole).isValid());
        model.setHighlightColumn(1);
        QVERIFY(model.data(model.index(0, 1), Qt::BackgroundRole).value<QColor>().isValid());
        QVERIFY(!model.data(model.index(0, 0), Qt::BackgroundRole).isValid());

        // A new sheet forgets the chosen column; clearing leaves an empty grid.
        model.setTable(SmallSheet());
        QCOMPARE(model.highlightColumn(), -1);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
        model.setHighlightColumn(2); // nothing to repaint, nothing to break
    }
};

VELMORA_TEST(SheetGridModelTest)
#include "tst_SheetGridModel.moc"
