#pragma once

#include "changes.h"
#include "currency.h"
#include "hostedform.h"
#include "partlineseditor.h"
#include "partprices.h"
#include "pickers.h"
#include "refusal.h"
#include "reportkit.h"

#include <QDate>
#include <QString>
#include <optional>

class DialogKeys;
class LineGrid;
class Messages;
class MoneyEdit;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QuantityEdit;
class TDM;

// What tells one document entry form from another. Everything else of the
// form — the lines in T_Table, the line commands, the line panel, the totals,
// numbering, printing and closing — is the same for every document.
struct DocumentFormConfig {
    QString formName;      // objectName; section of "SysSetup.ini" and "Grid.ini" ("F_P_Purchase")
    QString caption;       // the form's caption and tab ("配件入库单")
    QString closeQuestion; // asked when the form closes with lines
    QString templateFile;  // of the report folder: preview, print after posting, "单据设置"
    QString dateControl = QStringLiteral("DateTimePicker2"); // objectName of the date box
    bool importColumn = true;                                // the grid shows "是否进口"
    bool priceEditable = true;          // the line price can be typed at all (a transfer's is its cost)
    std::optional<PriceList> priceList; // prices behind "…" and "选择其它价格"; none hides both
    QString priceCaption = QStringLiteral("进价："); // the line panel's price box
    bool amounts = true;                             // the four amount boxes under the grid
    QString dueCaption = QStringLiteral("本单应付金额：");
    QString paidCaption = QStringLiteral("本单实付金额：");
    bool openButton = true;     // "打开(F4)"
    QString openHint;           // its hint
    bool rightClickMenu = true; // the grid's menu on a right click, not only from the menu button
    // The document whose rule judges a line's quantity (LineQuantity::check).
    LineQuantity::Document lines = LineQuantity::Document::Purchase;
};

// The entry form of a document whose lines are kept in T_Table under the
// form's own key of lines (TDM::newLinesKey), made when the form is: the
// number the form shows may be shown by another form too (of the same
// operator in another copy of the program), the key never (purchase,
// purchase return, sale, sales return, transfer, loss and gain). A document's form derives from it, fills the
// header area with its own fields and says through the hooks below how its
// document is numbered, which part picker adds lines, what is printed and
// how it is saved.
//
// The form owns:
// - "单号：" (AdvEdit6, read-only) and the date box; a new date renumbers the
//   document through renumber(); a refusal puts the old date back and is shown.
//   The posting confirms the number and tells a new one (tellStoredNumber).
// - the part lines (PartLinesEditor) over ScratchLines::gridStatement(linesKey):
//   "添加配件" (F8, through Pickers::pickParts), "修改配件" (F9), "删除配件"
//   (F10); "打印单据" (preview), the menu with "设置显示列", "单据设置",
//   "导出Excel", "打    开" and "保    存".
// - the amount boxes (when configured): 应付 = the lines' price × quantity,
//   each in whole cents, added up; a change of it sets 实付 to it; 欠款 =
//   应付 − 实付 − 优惠.
// - "保存后打印单据" (CheckBox2, remembered under the form's name), the buttons
//   "打开(F4)", "保存(F5)", "退出(Esc)", and the Esc/F4/F5/F8/F9/F10 keys.
// - closing: with lines, the form's close question (No keeps it open); the
//   form's lines are removed from T_Table when it closes.
class DocumentForm : public HostedForm {
    Q_OBJECT
public:
    // Call init() at the end of the derived constructor, once the header
    // fields exist: it draws the first number and shows the (empty) lines.
    DocumentForm(TDM& dm, Messages& messages, const DocumentFormConfig& config, QWidget* parent = nullptr);
    ~DocumentForm() override;

    const DocumentFormConfig& config() const { return config_; }
    TDM& dm() const { return dm_; }
    Messages& messages() const { return messages_; }

    // ---- The document ----
    QString number() const { return number_; }
    // The key of the form's lines in T_Table and of what its pickers stage.
    QString linesKey() const { return linesKey_; }
    QDate date() const;
    int lineCount() const;
    bool printAfterSave() const;
    // The amount boxes (zero when the form has none).
    Currency due() const;
    Currency paid() const;
    Currency discount() const;
    Currency debt() const;

    // ---- Commands (each runs guarded; what fails is shown) ----
    void OpenPJ();                              // reads the lines again, keeping the current line
    void AddParts();                            // "添加配件", F8
    void EditLine() { lines_->editLine(); }     // "修改配件", F9: the line panel for the current line
    void DeleteLine() { lines_->deleteLine(); } // "删除配件", F10
    void PrintPreview();                        // "打印单据"
    void ExportLines();                         // "导出Excel"
    void ChooseColumns();                       // "设置显示列"
    void DocumentSetup();                       // "单据设置": the template designer
    void Save();                                // "保存(F5)", F5
    void Open();                                // "打开(F4)", F4
    // The panel's "确定" and "取消".
    void PanelOk() { lines_->panelOk(); }
    void PanelCancel() { lines_->panelCancel(); }
    // Beside the number on the preview ("打印单据") of a document not posted yet.
    static inline const QString UnsavedNumberMark = QStringLiteral("（未保存）");

    // ---- Controls (objectNames are the control names) ----
    QWidget* HeaderPanel = nullptr;          // the derived form's header fields go into headerGrid()
    QLineEdit* AdvEdit6 = nullptr;           // 单号
    QDateEdit* DateTimePicker2 = nullptr;    // 日期 (objectName from the configuration)
    QToolButton* AddPartButton = nullptr;    // 添加配件
    QToolButton* EditPartButton = nullptr;   // 修改配件
    QToolButton* DeletePartButton = nullptr; // 删除配件
    QToolButton* PrintButton = nullptr;      // 打印单据
    QToolButton* MenuButton = nullptr;       // drops the grid's menu below itself
    LineGrid* DBGridEh1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QFrame* Panel3 = nullptr; // the line panel
    QLabel* PanelPriceLabel = nullptr;
    MoneyEdit* AdvEdit13 = nullptr;       // price
    QuantityEdit* AdvEdit14 = nullptr;    // quantity
    MoneyEdit* AdvEdit15 = nullptr;       // total, read-only
    QToolButton* SpeedButton10 = nullptr; // 选择其它价格
    QPushButton* PanelOkButton = nullptr;
    QPushButton* PanelCancelButton = nullptr;
    MoneyEdit* AdvEdit8 = nullptr;  // 应付 / 应收, read-only
    MoneyEdit* AdvEdit9 = nullptr;  // 实付 / 实收
    MoneyEdit* AdvEdit10 = nullptr; // 优惠
    MoneyEdit* AdvEdit11 = nullptr; // 欠款, read-only
    QCheckBox* CheckBox2 = nullptr; // 保存后打印单据
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button2 = nullptr; // 退出(Esc)
    QPushButton* Button3 = nullptr; // 打开(F4)

    QGridLayout* headerGrid() const { return headerGrid_; }
    // Under the grid: row 0 holds the amount boxes (when configured); the
    // derived form adds its rows (invoice, remark) from row 1.
    QGridLayout* footerGrid() const { return footerGrid_; }
    DialogKeys* keys() const { return keys_; }

    bool FormCloseQuery() override;

    // The add dialogs behind the "+" beside 经办人 and 付款方式: the employee
    // editor and the settlement-method editor, each saving one record. The
    // new name, or nullopt when cancelled.
    using AddName = std::optional<QString> (*)(QWidget* parent, TDM& dm, Messages& messages);
    static std::optional<QString> addEmployee(QWidget* parent, TDM& dm, Messages& messages);
    static std::optional<QString> addSettlementMethod(QWidget* parent, TDM& dm, Messages& messages);
    // Such a "+" beside a drop-down of any form (`owner`): runs `adder` and
    // appends and selects the new name (not remembered in "SysSetup.ini").
    // The dialog and a failed save speak through `messages`.
    static QToolButton* addNameButton(QWidget* owner, TDM& dm, Messages& messages, const char* name,
                                      const QString& hint, QComboBox* combo, AddName adder);

    // Refills a drop-down list with `items` without its signals: the entry
    // chosen stays chosen (kept in the list when `items` lacks it but
    // `onFile`, the names the books hold, has it), none chosen stays none; a
    // chosen entry that is neither listed nor on file (deleted elsewhere) is
    // no longer offered and nothing is chosen.
    static void refillList(QComboBox* combo, const QStringList& items, const QStringList& onFile);
    // The header's lists refilled so from the books (a box may be null): the
    // operator's warehouses, the employees in service, the settlement
    // methods.
    static void refillLookups(const TDM& dm, QComboBox* warehouse, QComboBox* handler, QComboBox* settlement);
    // A warehouse box that the lines lock (they were taken from its stock,
    // or come back into it): closed while `locked`, yet open whenever
    // nothing is chosen in it (a document that came without one, its
    // warehouse deleted or renamed elsewhere), so that the operator chooses
    // again without touching the lines.
    static void lockWarehouse(QComboBox* box, bool locked);
    // The printed lines of the document as the grid shows them (the data set
    // RMDBDataSet1). Throws DbError.
    ReportDataSet linesDataSet() const;

Q_SIGNALS:
    // The lines were read again (added, changed, deleted, renumbered).
    void linesReloaded();

protected:
    void init();

    // ---- Hooks ----
    // The next number for a document date; nullopt when the day's numbers are
    // used up. Throws DbError.
    virtual std::optional<QString> nextNumber(const QDate& date) = 0;
    // The date changed: the number now and, when it stayed, why.
    struct Renumbered {
        QString number;
        std::optional<Refusal> refusal;
    };
    virtual Renumbered renumber(const QString& number, const QDate& newDate) = 0;
    // Before the part picker opens (e.g. "请先选择仓库！").
    virtual Check checkAddParts() { return std::nullopt; }
    // What the part picker is told.
    virtual Pickers::PartRequest partRequest() = 0;
    // After the picker moved lines into T_Table (the lines are read again first).
    virtual void afterPartsAdded();
    // A quantity typed into the grid or the panel (a negative price is
    // always refused), judged by the rule of the form's document
    // (DocumentFormConfig::lines).
    Check checkLineQuantity(double qty);
    // The customer whose last price the price list offers (sales forms).
    virtual QString priceCustomerId() const { return {}; }
    // The preview of "打印单据" (template, variables, lines). Throws DbError.
    virtual PrintJob previewJob() = 0;
    // "保存(F5)": runs after the amount boxes were found readable. The form
    // checks, asks, posts or stores its draft, shows what failed and calls
    // printPosted() and NextSheet() after a commit. Runs guarded.
    virtual void saveDocument() = 0;
    // "打开(F4)". Runs guarded.
    virtual void openDocument() {}
    // Every time the lines were read again, after the totals followed them.
    virtual void linesChanged() {}
    // A change of the books was committed (by a posting elsewhere, another
    // tab or another copy of the program): the form shows again what it
    // shows of them (the partner's balance, the drop-down lists), never
    // touching its lines or what was typed. Runs guarded.
    virtual void booksChanged(Changes what) { Q_UNUSED(what); }
    // The next document after a save: a new key of lines, today, a new
    // number, 优惠 0, the lines read again. A derived form clears its own fields and calls this.
    virtual void NextSheet();

    // ---- Helpers for the derived forms ----
    // Shows the number on the form (and reads its lines). A number set here
    // is the document's own (an opened draft's): it stays as it is.
    void setNumber(const QString& number);
    // Sets the date box without renumbering.
    void setDateQuietly(const QDate& date);
    // Without the date right the date box is disabled.
    void setDateEditable(bool editable);
    // Without the price right the 单价 column and the panel's price box are
    // read-only; "…" and "选择其它价格" still pick from the price list.
    void setPriceEditable(bool editable);
    bool priceEditable() const;
    // After a commit: when "保存后打印单据" is ticked, the job goes to the
    // printer; nothing of printing is reported (the document stands).
    // Prints a posted document when "保存后打印单据" is ticked. The document
    // stands whatever happens; what kept it from printing comes back as the
    // text to show ("单据已保存，打印失败：" and the reasons) once the next document is on
    // the form (showPrintFailure).
    std::optional<QString> printPosted(const PrintJob& job);
    void showPrintFailure(const std::optional<QString>& failure);
    // A failed save ("保存失败").
    void showSaveFailure(const QString& error);
    // After a posting: when the document was stored under another number
    // than the one shown at the save (another posting had taken it), says
    // so with the stored number (DocNumbers::movedText).
    void tellStoredNumber(const QString& shownNumber, const QString& storedNumber);
    // A refusal, focusing its control.
    void refuse(const Check& refusal);
    // A "+" beside a drop-down: runs `adder` (addEmployee, addSettlementMethod)
    // and appends and selects the new name (not remembered in "SysSetup.ini").
    QToolButton* plusButton(const char* name, const QString& hint, QComboBox* combo, AddName adder);

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;
    // Coming back to the form (its tab or its window) shows the next free number.
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildUi();
    void onDateChanged(const QDate& date);
    // Shows a number drawn for the document (the first free one for its date).
    void showDrawnNumber(const QString& number);
    // While the form shows a drawn number, draws it again: another counter
    // may have posted a document under it meanwhile.
    void redrawNumber();
    void showMenuBelowButton();
    void reloadLines();
    void updateTotals();
    void updateDebt();

    TDM& dm_;
    Messages& messages_;
    DocumentFormConfig config_;
    QString linesKey_;
    QString number_;
    bool numberDrawn_ = false; // number_ was drawn by the form, not taken from a document
    QDate shownDate_;
    bool settingDate_ = false;
    Currency due_;
    PartLinesEditor* lines_ = nullptr;
    QGridLayout* headerGrid_ = nullptr;
    QGridLayout* footerGrid_ = nullptr;
    DialogKeys* keys_ = nullptr;
};
