/*
 * Builds the repair query window as four tabbed pages, each a grid of filter widgets above a
 * SqlList, and runs only the active page's query through RepairQuery with a filter read from that
 * page's widgets. The constructor wires the filters so that changing a runs-box, pressing Enter in
 * a text box or toggling the debt tick reruns the query. Each page keeps its own period in
 * periods_: pageShown saves the page being left and loads the page being entered into the period
 * bar. Rows of the first three lists reopen their order, and jump() carries an order number or a
 * mechanic onto the labour or parts page before switching to it and querying.
 */
#include "TF_wx_cx.h"

#include "customers.h"
#include "datagrid.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using F = QueryColumn::Footer;

// A page: its filters in a grid above its list.
QWidget* page(QWidget* parent, const QList<QPair<QString, QWidget*>>& fields, SqlList* list) {
    // Fields go four to a row, and each one takes two grid columns, its label and then its widget;
    // for the sixth field (i = 5) that is row 1, label in column 2 and widget in column 3.
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(2, 4, 2, 2);
    auto* g = new QGridLayout;
    int i = 0;
    for (const auto& [caption, field] : fields) {
        // An empty caption gets no label, which lets the debt tick on page 1 stand alone in its
        // cell.
        if (!caption.isEmpty()) {
            auto* label = new QLabel(caption, w);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->addWidget(label, i / 4, (i % 4) * 2);
        }
        g->addWidget(field, i / 4, (i % 4) * 2 + 1);
        ++i;
    }
    // Column 8 lies past the last field column (7) and takes all spare width, so the filters stay
    // packed to the left.
    g->setColumnStretch(8, 1);
    v->addLayout(g);
    list->setParent(w);
    v->addWidget(list, 1);
    return w;
}

// Looks up the column by field name in the list's model; an unknown name gives -1 and nothing is
// hidden. The column stays in the model, and only the grid stops showing it.
void hideField(SqlList* list, const char* field) {
    const int column = list->model()->fields().indexOf(QString::fromLatin1(field));
    if (column >= 0) list->grid()->setColumnHidden(column, true);
}

} // namespace

// Editable so that any text can be typed as a filter; NoInsert keeps typed text out of the entry
// list, so listFilter's test against entry 0 is not thrown off by new entries.
QComboBox* TF_wx_cx::choiceBox(const char* name, const QStringList& entries, bool runs) {
    auto* box = FormKit::named<QComboBox>(name, this);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(entries);
    box->setMinimumWidth(130);
    // Only runs-boxes query on a change of entry; the customer boxes are built with runs false and
    // query on Enter instead.
    if (runs) connect(box, &QComboBox::currentIndexChanged, this, [this] { query(); });
    return box;
}

QLineEdit* TF_wx_cx::textBox(const char* name) {
    auto* edit = FormKit::named<QLineEdit>(name, this);
    edit->setMinimumWidth(120);
    // Enter in any text filter reruns the active page's query.
    connect(edit, &QLineEdit::returnPressed, this, &TF_QueryFrame::query);
    return edit;
}

TF_wx_cx::TF_wx_cx(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, RepairQuery::FormName, QStringLiteral("维修查询"), parent) {
    // The leading 所有车型 entry is the one listFilter reads as no car-type filter, so it must stay at
    // index 0 ahead of the types read from the database.
    QStringList carTypes{QStringLiteral("所有车型")};
    guarded(messages_, Messages::SystemInfo(), [&] { carTypes << RepairQuery::carTypes(dm_.db()); });
    // The name boxes follow the books: the employees (handlers), the
    // mechanics and the customers as they are now.
    const auto mechanics = nameSource(&RepairQuery::mechanicNames, QStringLiteral("所有员工"));
    // The customer list holds only enabled customers, as they are when the source is called.
    const auto customers = nameSource(
        [](const QSqlDatabase& db) { return Customers::names(db, Customers::NameChoice::Enabled); });
    // Fills the box once from entries() and also hands the same source to followNames, so the box
    // and its later refills draw from one place.
    const auto nameBox = [&](const char* name, ListedName kind, const std::function<QStringList()>& entries,
                             bool runs) {
        QComboBox* box = choiceBox(name, entries(), runs);
        followNames(box, kind, entries);
        return box;
    };
    // Handlers come from employeeChoices, mechanics from RepairQuery::mechanicNames; both box
    // kinds follow employee renames and rerun the query when changed.
    const auto handlerBox = [&](const char* name) {
        return nameBox(
            name, ListedName::Employee, [this] { return employeeChoices(); }, true);
    };
    const auto mechanicBox = [&](const char* name) {
        return nameBox(name, ListedName::Employee, mechanics, true);
    };
    const auto customerBox = [&](const char* name) {
        // Customers do not run on change, so picking from the list does not query until Enter is
        // pressed (see the enterRuns loop below).
        QComboBox* box = nameBox(name, ListedName::Customer, customers, false);
        // Starting with no entry selected means the customer filter is the empty text, not the
        // first customer's name.
        box->setCurrentIndex(-1);
        return box;
    };

    // Page 1: the orders.
    OrderHandler = handlerBox("OrderHandler");
    OrderCustomer = customerBox("OrderCustomer");
    OrderPlate = textBox("OrderPlate");
    OrderNumber = textBox("OrderNumber");
    OrderCarType = choiceBox("OrderCarType", carTypes, true);
    // Toggling the tick reruns the query at once, and orderFilter passes its state as debtsOnly.
    CheckBox1 = FormKit::named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QStringLiteral("显示所有欠款单据"));
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { query(); });
    DBGridEh1 = makeList("DBGridEh1",
                         {{"id", QStringLiteral("单据号")},
                          {"Date_Time", QStringLiteral("维修日期")},
                          {"C_Name", QStringLiteral("客户名称")},
                          {"W_Name", QStringLiteral("仓库名称")},
                          {"Personnel_Name", QStringLiteral("经办人")},
                          {"CarNO", QStringLiteral("车牌号码")},
                          {"CType", QStringLiteral("品牌车型")},
                          {"PJ_JE", QStringLiteral("配件费用"), F::Sum, 2},
                          {"WX_JE", QStringLiteral("维修费用"), F::Sum, 2},
                          {"Other_je", QStringLiteral("其它费用"), F::Sum, 2},
                          {"YS_je", QStringLiteral("应收金额"), F::Sum, 2},
                          {"SS_je", QStringLiteral("实收金额"), F::Sum, 2},
                          {"YH_je", QStringLiteral("优惠金额"), F::Sum, 2},
                          {"qk", QStringLiteral("欠款金额"), F::Sum, 2},
                          {"HK_Date_Time", QStringLiteral("还款日期")},
                          {"lr", QStringLiteral("本单利润"), F::Sum, QueryColumn::Cost},
                          {"Settlement", QStringLiteral("付款方式")},
                          {"InvoiceNO", QStringLiteral("发票号")},
                          {"bz", QStringLiteral("备注")}},
                         QStringLiteral("维修单查询"));
    // These columns stay fetched in the model; only the grid hides them.
    for (const char* f : {"W_Name", "PJ_JE", "WX_JE", "Other_je"})
        hideField(DBGridEh1, f);
    // The view name, the page and its list are registered together, so activeView and viewList can
    // later map the active tab to this list.
    addView(QStringLiteral("维修单查询"),
            page(this,
                 {{QStringLiteral("经办人："), OrderHandler},
                  {QStringLiteral("客户名称："), OrderCustomer},
                  {QStringLiteral("车牌号码："), OrderPlate},
                  {QStringLiteral("单据号码："), OrderNumber},
                  {QStringLiteral("品牌车型："), OrderCarType},
                  {QString(), CheckBox1}},
                 DBGridEh1),
            DBGridEh1, QStringLiteral("维修单查询"));

    // Page 2: the labour lines.
    LabourMechanic = mechanicBox("LabourMechanic");
    LabourCustomer = customerBox("LabourCustomer");
    LabourPlate = textBox("LabourPlate");
    LabourNumber = textBox("LabourNumber");
    LabourCarType = choiceBox("LabourCarType", carTypes, true);
    LabourItem = textBox("LabourItem");
    DBGridEh2 = makeList("DBGridEh2",
                         {{"id", QStringLiteral("单据号")},
                          {"Date_Time", QStringLiteral("维修日期")},
                          {"DW_Name", QStringLiteral("客户名称")},
                          {"P_ID", QStringLiteral("项目编码")},
                          {"R_Name", QStringLiteral("维修项目名称")},
                          {"sl", QStringLiteral("标准工时"), F::Sum},
                          {"ze", QStringLiteral("工时费"), F::Sum, 2},
                          {"Personnel_Name_wx", QStringLiteral("主修人")},
                          {"CarNO", QStringLiteral("车牌号码")},
                          {"CType", QStringLiteral("品牌车型")}},
                         QStringLiteral("维修项目查询"));
    // The item code stays in the model for lookups by field but is not shown.
    hideField(DBGridEh2, "P_ID");
    addView(QStringLiteral("维修项目查询"),
            page(this,
                 {{QStringLiteral("主修人："), LabourMechanic},
                  {QStringLiteral("客户名称："), LabourCustomer},
                  {QStringLiteral("车牌号码："), LabourPlate},
                  {QStringLiteral("维修单号："), LabourNumber},
                  {QStringLiteral("品牌车型："), LabourCarType},
                  {QStringLiteral("维修项目："), LabourItem}},
                 DBGridEh2),
            DBGridEh2, QStringLiteral("维修项目查询"));

    // Page 3: the parts used.
    PartsHandler = handlerBox("PartsHandler");
    PartsCustomer = customerBox("PartsCustomer");
    PartsPlate = textBox("PartsPlate");
    PartsNumber = textBox("PartsNumber");
    PartsCarType = choiceBox("PartsCarType", carTypes, true);
    PartsPart = textBox("PartsPart");
    DBGridEh3 = makeList("DBGridEh3",
                         {{"id", QStringLiteral("单据号")},
                          {"Date_Time", QStringLiteral("维修日期")},
                          {"DW_Name", QStringLiteral("客户名称")},
                          {"W_Name", QStringLiteral("仓库名称")},
                          {"P_ID", QStringLiteral("配件编码")},
                          {"P_Name", QStringLiteral("配件名称")},
                          {"P_Unit", QStringLiteral("单位")},
                          {"dj", QStringLiteral("售价"), F::None, QueryColumn::Price},
                          {"sl", QStringLiteral("销售数量"), F::Sum},
                          {"zje", QStringLiteral("总金额"), F::Sum, 2},
                          {"lr", QStringLiteral("利润"), F::Sum, QueryColumn::Cost},
                          {"Personnel_Name", QStringLiteral("经办人")},
                          {"CarNO", QStringLiteral("车牌号码")},
                          {"CType", QStringLiteral("品牌车型")}},
                         QStringLiteral("维修用料查询"));
    hideField(DBGridEh3, "W_Name");
    addView(QStringLiteral("维修用料查询"),
            page(this,
                 {{QStringLiteral("经办人："), PartsHandler},
                  {QStringLiteral("客户名称："), PartsCustomer},
                  {QStringLiteral("车牌号码："), PartsPlate},
                  {QStringLiteral("维修单号："), PartsNumber},
                  {QStringLiteral("品牌车型："), PartsCarType},
                  {QStringLiteral("配件名称："), PartsPart}},
                 DBGridEh3),
            DBGridEh3, QStringLiteral("维修用料查询"));

    // Page 4: each mechanic's performance.
    Mechanic = mechanicBox("Mechanic");
    // Page 4 has just one filter, the mechanic, plus the shared period.
    DBGridEh4 = makeList("DBGridEh4",
                         {{"Personnel_Name_wx", QStringLiteral("维修员工")},
                          {"cs", QStringLiteral("维修次数"), F::Sum},
                          {"zsl", QStringLiteral("标准工时"), F::Sum},
                          {"zje", QStringLiteral("工时费"), F::Sum, 2},
                          {"tcje", QStringLiteral("提成金额"), F::Sum, 2}},
                         QStringLiteral("维修员工业绩"));
    DBGridEh4->model()->setShape(RepairQuery::summaryShape()); // a summary, computed once per run
    // The second column here is a figure: its footer is its sum, not the count.
    DBGridEh4->grid()->setFooter(QStringLiteral("cs"), DataGrid::FooterKind::Sum);
    addView(QStringLiteral("维修员工业绩"), page(this, {{QStringLiteral("维修员工："), Mechanic}}, DBGridEh4),
            DBGridEh4, QStringLiteral("维修员工业绩"));

    // Enter in a text filter runs its page's query; in the lists of pages 1
    // and 2 it moves on to the customer, in those of page 3 it runs.
    const auto enterRuns = [this](QComboBox* box) {
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, &TF_QueryFrame::query);
    };
    const auto enterMoves = [this](QComboBox* box, QWidget* next) {
        connect(box->lineEdit(), &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
    };
    // Enter in the edit line of these boxes reruns the query, because none of them, or, for the
    // customers, not their list changes, query on their own when text is typed.
    for (QComboBox* box :
         {OrderCustomer, LabourCustomer, PartsCustomer, PartsHandler, PartsCarType, Mechanic})
        enterRuns(box);
    // On pages 1 and 2, Enter in the handler, mechanic or car-type box only moves focus to the
    // customer box, whose Enter then runs the query.
    enterMoves(OrderHandler, OrderCustomer);
    enterMoves(OrderCarType, OrderCustomer);
    enterMoves(LabourMechanic, LabourCustomer);
    enterMoves(LabourCarType, LabourCustomer);

    // Reprints and jumps.
    for (SqlList* list : {DBGridEh1, DBGridEh2, DBGridEh3}) {
        // Each of the first three lists gets the reprint action, and a double-click opens the
        // row's order through currentDocument.
        addDocumentAction(list);
        onDoubleClick(list, [this] { openDocument(); });
    }
    // Order rows jump to their labour or parts, labour rows to their parts, and parts rows to
    // their labour; each jump keeps the current period.
    addRowAction(DBGridEh1, QStringLiteral("查看该单的维修项目"), [this] { ShowOrderLabour(); });
    addRowAction(DBGridEh1, QStringLiteral("查看该单的用料"), [this] { ShowOrderParts(); });
    addRowAction(DBGridEh2, QStringLiteral("查看该单的用料"), [this] { ShowOrderParts(); });
    addRowAction(DBGridEh3, QStringLiteral("查看该单的维修项目"), [this] { ShowOrderLabour(); });
    addDocumentAction(DBGridEh4)->setEnabled(false); // a mechanic's totals are no document
    addRowAction(DBGridEh4, QStringLiteral("查看该员工的维修项目"), [this] { ShowMechanicLabour(); });
    // The double-click is wrapped in guarded so a failure in the jump's query is reported in a
    // message box under the SystemInfo caption.
    onDoubleClick(DBGridEh4,
                  [this] { guarded(messages_, Messages::SystemInfo(), [&] { ShowMechanicLabour(); }); });

    // Each page keeps its own period; the period bar shows the active page's.
    const QDate today = QDate::currentDate();
    // Every page starts with the period today to today.
    periods_.fill({today, today});
    // Tab changes route through pageShown, which swaps the period bar's dates between the pages.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { pageShown(index); });

    resize(1180, 680);
    // The orders view is made active before the first query so runQuery fills DBGridEh1;
    // finishSetup runs after everything is built.
    setActiveView(OrdersPage);
    query();
    finishSetup();
}

// shown_ starts at OrdersPage, so the first tab change stores the bar's dates for page 1. The
// range check also covers -1, which QTabWidget passes when it has no current tab.
void TF_wx_cx::pageShown(int index) {
    if (shown_ >= 0 && shown_ < int(periods_.size())) periods_[shown_] = {firstDay(), lastDay()};
    shown_ = index;
    // An index outside the four pages is still recorded in shown_, but no dates are loaded into
    // the bar.
    if (index < 0 || index >= int(periods_.size())) return;
    DateTimePicker1->setDate(periods_[index].first);
    DateTimePicker2->setDate(periods_[index].last);
}

void TF_wx_cx::showEvent(QShowEvent* event) {
    TF_QueryFrame::showEvent(event);
    // Only the first show moves focus; later shows keep wherever focus was.
    if (!focused_) {
        focused_ = true;
        // Deferred to the event loop so it runs after the show has finished placing focus; the
        // OrderPlate context drops the call if that box is destroyed first.
        QTimer::singleShot(0, OrderPlate, [this] { OrderPlate->setFocus(); });
    }
}

std::optional<QString> TF_wx_cx::listFilter(const QComboBox* box) {
    // Only the first entry with its own unchanged text means no filter; typing over entry 0, say 张
    // while index 0 is still current, gives a filter of 张. A box with no entries returns its
    // current text.
    if (box->count() > 0 && box->currentIndex() == 0 && box->currentText() == box->itemText(0))
        return std::nullopt;
    return box->currentText();
}

RepairQuery::OrderFilter TF_wx_cx::orderFilter() const {
    RepairQuery::OrderFilter f;
    f.first = firstDay();
    f.last = lastDay();
    f.handler = listFilter(OrderHandler);
    f.carType = listFilter(OrderCarType);
    // The customer, number and plate go through as raw text, empty included; the customer boxes
    // have no all-customers entry to strip.
    f.customer = OrderCustomer->currentText();
    f.number = OrderNumber->text();
    f.plate = OrderPlate->text();
    f.debtsOnly = CheckBox1->isChecked();
    return f;
}

RepairQuery::LabourFilter TF_wx_cx::labourFilter() const {
    RepairQuery::LabourFilter f;
    f.first = firstDay();
    f.last = lastDay();
    f.mechanic = listFilter(LabourMechanic);
    f.carType = listFilter(LabourCarType);
    f.customer = LabourCustomer->currentText();
    f.plate = LabourPlate->text();
    f.number = LabourNumber->text();
    f.item = LabourItem->text();
    return f;
}

RepairQuery::PartsFilter TF_wx_cx::partsFilter() const {
    RepairQuery::PartsFilter f;
    f.first = firstDay();
    f.last = lastDay();
    f.handler = listFilter(PartsHandler);
    f.carType = listFilter(PartsCarType);
    f.customer = PartsCustomer->currentText();
    f.plate = PartsPlate->text();
    f.number = PartsNumber->text();
    f.part = PartsPart->text();
    return f;
}

RepairQuery::MechanicFilter TF_wx_cx::mechanicFilter() const {
    // Aggregate order: the period's first and last day, then the mechanic filter.
    return {firstDay(), lastDay(), listFilter(Mechanic)};
}

void TF_wx_cx::runQuery() {
    // Each page queries only its own list, so the other pages keep their last results until shown
    // and run again.
    switch (activeView()) {
    case OrdersPage:
        DBGridEh1->run(RepairQuery::orders(orderFilter()));
        break;
    case LabourPage:
        DBGridEh2->run(RepairQuery::labour(labourFilter()));
        break;
    case PartsPage:
        DBGridEh3->run(RepairQuery::parts(partsFilter()));
        break;
    case MechanicsPage:
        DBGridEh4->run(RepairQuery::mechanics(mechanicFilter()));
        break;
    // Any view value beyond the four pages runs nothing.
    default:
        break;
    }
}

std::optional<QueryFrame::DocumentRef> TF_wx_cx::currentDocument() const {
    const int view = activeView();
    // Mechanic totals carry no order id, so page 4 never offers a document.
    if (view == MechanicsPage) return std::nullopt;
    SqlList* list = viewList(view);
    // An empty list, a missing list or a row with an empty id gives no document rather than one
    // with a blank number.
    if (!list || list->rowCount() == 0) return std::nullopt;
    const QString id = list->currentValue(QStringLiteral("id")).toString();
    if (id.isEmpty()) return std::nullopt;
    // Rows of all three remaining pages are repair orders, so each is referenced as a WXD document
    // by its id.
    return QueryFrame::DocumentRef{StoredDocument::WXD, id};
}

void TF_wx_cx::jump(Page target, const QString& number, const QString* mechanic) {
    // The target page takes the source page's period first, because pageShown loads the target's
    // stored period into the bar when the tab changes.
    periods_[target] = {firstDay(), lastDay()};
    if (mechanic) {
        // Signals are blocked because LabourMechanic is a runs-box: setting its index would
        // otherwise query the page that is still active before the switch.
        LabourMechanic->blockSignals(true);
        // MatchFixedString compares case-insensitively; a name not in the list gives -1 and leaves
        // no entry selected.
        LabourMechanic->setCurrentIndex(LabourMechanic->findText(*mechanic, Qt::MatchFixedString));
        LabourMechanic->blockSignals(false);
    } else if (target == LabourPage) {
        // An order jump sets only the number filter; the target page's other filters stay as they
        // were, and a mechanic jump leaves the number filter unchanged.
        LabourNumber->setText(number);
    } else {
        PartsNumber->setText(number);
    }
    setActiveView(target);
    // Runs the target page's query once the view has switched, so the filtered rows show at once.
    query();
}

void TF_wx_cx::ShowOrderLabour() {
    // activeList serves both the orders page and the parts page, whose rows both carry the order
    // number in id.
    SqlList* list = activeList();
    if (!list || list->rowCount() == 0) return;
    jump(LabourPage, list->currentValue(QStringLiteral("id")).toString(), nullptr);
}

void TF_wx_cx::ShowOrderParts() {
    SqlList* list = activeList();
    if (!list || list->rowCount() == 0) return;
    jump(PartsPage, list->currentValue(QStringLiteral("id")).toString(), nullptr);
}

void TF_wx_cx::ShowMechanicLabour() {
    // Acts only on page 4 with a row; the number argument is ignored when a mechanic is passed.
    if (activeView() != MechanicsPage || DBGridEh4->rowCount() == 0) return;
    const QString mechanic = DBGridEh4->currentValue(QStringLiteral("Personnel_Name_wx")).toString();
    jump(LabourPage, QString(), &mechanic);
}
