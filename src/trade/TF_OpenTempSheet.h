#pragma once

#include "reopen.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

class DialogKeys;
class LineGrid;
class Messages;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class SqlList;
class TDM;

// "打开单据": the documents an entry form can take lines from — its drafts
// (of the caller's kind, DocZt) and, for a return or a repair order, the
// posted purchases, sales or estimates — with the filters of "查询条件" and
// the lines of the current one. Choosing a draft or a posted document
// stages its lines and opens the line dialog; its OK ends this dialog with
// OK, and the caller copies the ticked lines (Reopen::replaceLines, or the
// document's own opening).
class TF_OpenTempSheet : public QDialog {
    Q_OBJECT
public:
    // `handlers` is the caller's handler list (its "经办人：" items).
    TF_OpenTempSheet(TDM& dm, Messages& messages, const Reopen::Caller& caller, const QStringList& handlers,
                     QWidget* parent = nullptr);
    ~TF_OpenTempSheet() override;

    // After OK: the tab and the document chosen.
    Reopen::Tab chosenTab() const { return chosenTab_; }
    QString chosenId() const { return chosenId_; }

    // "查询" (F2), "选中" (F3), "删除".
    void search();
    void chooseCurrent();
    void deleteCurrent();

    Reopen::Tab currentTab() const;
    SqlList* list(Reopen::Tab tab) const { return lists_.value(int(tab)); }

    QLineEdit* AdvEdit1 = nullptr;     // 单据号
    QComboBox* AdvComboBox1 = nullptr; // 供货商 / 客户名称
    QComboBox* AdvComboBox2 = nullptr; // 经办人
    QCheckBox* CheckBox1 = nullptr;    // 查询时间
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // 更多查询
    QCheckBox* CheckBox2 = nullptr;      // 显示已过账单据
    QPushButton* SearchButton = nullptr; // 查询
    QPushButton* ChooseButton = nullptr; // 选中
    QPushButton* DeleteButton = nullptr; // 删除
    QPushButton* ExitButton = nullptr;   // 退出
    QTabWidget* PageControl1 = nullptr;
    QLabel* DetailTitle = nullptr;
    QLabel* DetailNumber = nullptr;
    SqlList* DetailList = nullptr;
    QMenu* PresetMenu = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SqlList* makeList(Reopen::Tab tab);
    QString currentId() const;
    Reopen::Filter filter() const;
    void refreshDetail();
    void updateDateBoxes();

    TDM& dm_;
    Messages& messages_;
    Reopen::Caller caller_;
    QHash<int, SqlList*> lists_;
    DialogKeys* keys_ = nullptr;
    Reopen::Tab chosenTab_ = Reopen::Tab::Drafts;
    QString chosenId_;
};

// "选择要打开的配件信息": the staged lines of one document (T_OpenTempSP of
// the operator); the operator ticks the lines to take and may change the
// quantities to take.
class TF_OpenTempSP : public QDialog {
    Q_OBJECT
public:
    // A quantity to take is judged by the rule of `caller`'s document
    // (Reopen::takeQuantityRefusal).
    TF_OpenTempSP(TDM& dm, Messages& messages, const QString& docId, const Reopen::Caller& caller,
                  QWidget* parent = nullptr);

    // Ticks or unticks a line (by Auto_ID); unticking puts its full quantity back.
    void toggleLine(const QVariant& autoId);
    void setAllTicked(bool ticked);

    LineGrid* DBGridEh1 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // 全部选中
    QPushButton* Button1 = nullptr; // 确定(F5)
    QPushButton* Button2 = nullptr; // 取消

private:
    void reload();
    void showAllTicked();

    TDM& dm_;
    Messages& messages_;
    QString docId_;
    Reopen::Caller caller_;
};
