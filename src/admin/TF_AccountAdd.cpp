/*
 * Builds a three-page wizard on a QStackedWidget: page 0 takes the set and database names and the
 * folder, page 1 the first parameters, and page 2 shows the values for confirmation. nextPage
 * checks the current page before moving on, and previousPage only steps back. finish gathers
 * everything through newSet and hands it to AccountSets::create. It accepts the dialog and keeps
 * the registry row in created_ only when creation neither failed nor refused. The Back, Next and
 * Finish buttons follow the stack's current index, and showPage sets the focus on each page.
 */
#include "TF_AccountAdd.h"

#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "numberedit.h"
#include "refusal.h"
#include "waitcursor.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Page heading: the label's font made bold and 1.5 points larger, in the wizard's blue.
QLabel* title(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 1.5);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #1f4f8f;"));
    return l;
}

// Wrapped explanatory text in the same blue as the headings.
QLabel* note(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #1f4f8f;"));
    return l;
}

} // namespace

TF_AccountAdd::TF_AccountAdd(AccountSetRegistry& registry, Messages& messages, QWidget* parent)
    : QDialog(parent), registry_(registry), messages_(messages) {
    using FormKit::addRow;
    using FormKit::named;
    setObjectName(QStringLiteral("F_AccountAdd"));
    setWindowTitle(QStringLiteral("新增账套"));
    resize(560, 380);

    PageControl1 = named<QStackedWidget>("PageControl1", this);

    // Page 1: names and folder.
    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("1"));
    AdvEdit1 = named<QLineEdit>("AdvEdit1", page1);
    // The edits cap input at the FieldLengths limits, so overlong names cannot be typed at all.
    AdvEdit1->setMaxLength(FieldLengths::Name);
    AdvEdit2 = named<QLineEdit>("AdvEdit2", page1);
    AdvEdit2->setMaxLength(FieldLengths::ShortText);
    AdvEdit3 = named<QLineEdit>("AdvEdit3", page1);
    // The folder can only change through SpeedButton1, so it always holds either the default
    // folder or one chosen in the folder dialog, shown with native separators.
    AdvEdit3->setReadOnly(true);
    AdvEdit3->setText(QDir::toNativeSeparators(AccountSets::defaultFolder()));
    SpeedButton1 = named<QToolButton>("SpeedButton1", page1);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("选择数据库保存的路径"));
    CheckBox1 = named<QCheckBox>("CheckBox1", page1);
    CheckBox1->setText(QStringLiteral("默认账套"));
    SpeedButton2 = named<QToolButton>("SpeedButton2", page1);
    SpeedButton2->setText(QStringLiteral("?"));
    SpeedButton2->setToolTip(QStringLiteral("什么是默认账套"));
    Panel1 = named<QFrame>("Panel1", page1);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setStyleSheet(QStringLiteral("QFrame#Panel1 { background: #fffbe6; }"));
    auto* help = note(QStringLiteral("默认账套是登录时直接打开的账套。可以在“账套管理”中修改默认账套，"
                                     "也可以点击状态栏中的“点击更换账套”更换当前账套。"),
                      Panel1);
    auto* closeHelp = FormKit::button(QStringLiteral("关闭"), "Button5", Panel1);
    auto* helpLayout = new QHBoxLayout(Panel1);
    helpLayout->addWidget(help, 1);
    helpLayout->addWidget(closeHelp);
    // The help panel starts hidden; SpeedButton2 shows it and its own close button hides it again.
    Panel1->hide();
    connect(SpeedButton2, &QToolButton::clicked, Panel1, &QWidget::show);
    connect(closeHelp, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { chooseFolder(); });

    auto* g1 = new QGridLayout;
    g1->setVerticalSpacing(10);
    addRow(g1, 0, 0, QStringLiteral("账套名称："), AdvEdit1);
    addRow(g1, 1, 0, QStringLiteral("数据库名称："), AdvEdit2);
    addRow(g1, 2, 0, QStringLiteral("数据库保存路径："), AdvEdit3, SpeedButton1);
    auto* defaultRow = new QHBoxLayout;
    defaultRow->addWidget(CheckBox1);
    defaultRow->addWidget(SpeedButton2);
    defaultRow->addStretch();
    g1->addLayout(defaultRow, 3, 1);
    auto* l1 = new QVBoxLayout(page1);
    l1->addWidget(title(QStringLiteral("第一步：输入账套名称、数据库名称、数据库保存的路径"), page1));
    l1->addSpacing(8);
    l1->addLayout(g1);
    l1->addWidget(note(QStringLiteral("说明：数据库名称请以英文字母开头，不要使用中文或特殊字符。"), page1));
    l1->addWidget(Panel1);
    l1->addStretch();

    // Page 2: the first parameters.
    auto* page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("2"));
    AdvEdit4 = named<QLineEdit>("AdvEdit4", page2);
    AdvEdit4->setMaxLength(FieldLengths::ShortText);
    CheckBox2 = named<QCheckBox>("CheckBox2", page2);
    CheckBox2->setText(QStringLiteral("进货时本次进价与最近进价相差"));
    AdvEdit5 = named<PriceEdit>("AdvEdit5", page2);
    AdvEdit5->setAllowNegative(false);
    AdvEdit5->setFieldName(QStringLiteral("进价相差金额"));
    AdvEdit5->setFixedWidth(90);
    // The amount starts disabled; only ticking CheckBox2 opens it.
    AdvEdit5->setEnabled(false);
    CheckBox3 = named<QCheckBox>("CheckBox3", page2);
    CheckBox3->setText(QStringLiteral("销售时销售价小于最低售价时弹出提示"));
    CheckBox4 = named<QCheckBox>("CheckBox4", page2);
    CheckBox4->setText(QStringLiteral("库存为零时允许出库"));
    CheckBox5 = named<QCheckBox>("CheckBox5", page2);
    CheckBox5->setText(QStringLiteral("出库时出库数量大于库存量时弹出提示"));
    // The amount alone sets the warning; the tick opens the amount, and
    // taking it away sets the amount back to 0.
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) {
        // clicked fires only on the user's click, so setting the box from code would neither open
        // nor reset the amount.
        AdvEdit5->setEnabled(on);
        if (on) {
            AdvEdit5->setFocus(Qt::OtherFocusReason);
            AdvEdit5->selectAll();
        } else
            AdvEdit5->setValue(Currency());
    });
    auto* plateRow = new QHBoxLayout;
    plateRow->addWidget(new QLabel(QStringLiteral("车牌号码默认："), page2));
    plateRow->addWidget(AdvEdit4);
    plateRow->addStretch();
    auto* priceRow = new QHBoxLayout;
    priceRow->setSpacing(4);
    priceRow->addWidget(CheckBox2);
    priceRow->addWidget(AdvEdit5);
    priceRow->addWidget(new QLabel(QStringLiteral("元时弹出提示"), page2));
    priceRow->addStretch();
    auto* l2 = new QVBoxLayout(page2);
    l2->setSpacing(10);
    l2->addWidget(title(QStringLiteral("第二步：选择本账套的系统参数"), page2));
    l2->addSpacing(4);
    l2->addLayout(plateRow);
    l2->addLayout(priceRow);
    for (QCheckBox* c : {CheckBox3, CheckBox4, CheckBox5})
        l2->addWidget(c);
    l2->addWidget(note(QStringLiteral("说明：这些参数以后也可以在“参数设置”中修改。"), page2));
    l2->addStretch();

    // Page 3: confirmation.
    auto* page3 = new QWidget(PageControl1);
    page3->setObjectName(QStringLiteral("3"));
    Label13 = named<QLabel>("Label13", page3);
    Label14 = named<QLabel>("Label14", page3);
    Label15 = named<QLabel>("Label15", page3);
    for (QLabel* l : {Label13, Label14, Label15}) {
        // The confirmation values can be selected and copied, and long paths wrap.
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
    }
    auto* g3 = new QGridLayout;
    g3->setVerticalSpacing(10);
    g3->setColumnStretch(1, 1);
    addRow(g3, 0, 0, QStringLiteral("账套名称："), Label13);
    addRow(g3, 1, 0, QStringLiteral("数据库名称："), Label14);
    addRow(g3, 2, 0, QStringLiteral("数据库保存路径："), Label15);
    auto* l3 = new QVBoxLayout(page3);
    l3->setSpacing(10);
    l3->addWidget(title(QStringLiteral("第三步：创建账套完成"), page3));
    l3->addWidget(new QLabel(QStringLiteral("请确认本账套信息："), page3));
    l3->addLayout(g3);
    l3->addStretch();

    // The order of addWidget fixes the page indexes 0, 1 and 2 that currentPage, showPage and the
    // button handler rely on; the first page added becomes current before any connection exists.
    PageControl1->addWidget(page1);
    PageControl1->addWidget(page2);
    PageControl1->addWidget(page3);

    keys_ = new DialogKeys(this);
    auto* buttons = new ButtonRow(this, keys_);
    ButtonBack = buttons->add(QStringLiteral("上一步"), "Button1");
    ButtonNext = buttons->add(QStringLiteral("下一步"), "Button2");
    ButtonFinish = buttons->add(QStringLiteral("完成"), "Button3");
    ButtonExit = buttons->add(QStringLiteral("退出"), "Button4", Qt::Key_Escape);
    connect(ButtonBack, &QPushButton::clicked, this, [this] { previousPage(); });
    connect(ButtonNext, &QPushButton::clicked, this, [this] { nextPage(); });
    connect(ButtonFinish, &QPushButton::clicked, this, [this] { finish(); });
    connect(ButtonExit, &QPushButton::clicked, this, &QDialog::reject);
    // Enter walks page 1's fields; in the folder it goes on to the next page
    // (this filter, installed last, sees the key first).
    keys_->setEnterOrder({AdvEdit1, AdvEdit2, AdvEdit3});
    FormKit::onEnter(AdvEdit3, [this] { nextPage(); });

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // The buttons follow the page, also when a refusal turns back to a field.
    connect(PageControl1, &QStackedWidget::currentChanged, this, [this](int page) {
        // Back shows only on page 1, Next on pages 0 and 1, and Finish only on page 2; e.g. index
        // 2 hides Back and Next and shows Finish.
        ButtonBack->setVisible(page == 1);
        ButtonNext->setVisible(page < 2);
        ButtonFinish->setVisible(page == 2);
    });
    // These are set by hand because page 0 is already current, so showPage(0) changes no index and
    // the currentChanged handler does not run.
    ButtonBack->setVisible(false);
    ButtonFinish->setVisible(false);
    showPage(0);
}

int TF_AccountAdd::currentPage() const {
    return PageControl1->currentIndex();
}

void TF_AccountAdd::showPage(int page) {
    PageControl1->setCurrentIndex(page);
    // Focus goes to the first field of page 0 or 1, or to Finish on the confirmation page.
    if (page == 0) AdvEdit1->setFocus();
    if (page == 1) AdvEdit4->setFocus();
    if (page == 2) ButtonFinish->setFocus();
}

AccountSets::NewSet TF_AccountAdd::newSet() const {
    AccountSets::NewSet s;
    s.name = AdvEdit1->text();
    // Only the database name is trimmed; the set name and the plate are taken as typed.
    s.databaseName = AdvEdit2->text().trimmed();
    // The folder is stored with '/' separators while the field shows native ones.
    s.folder = QDir::fromNativeSeparators(AdvEdit3->text());
    s.isDefault = CheckBox1->isChecked();
    s.plate = AdvEdit4->text();
    // The price gap comes from the amount alone; CheckBox2 itself is not read.
    s.values.purchasePriceGap = AdvEdit5->value();
    s.values.minPriceWarn = CheckBox3->isChecked();
    s.values.allowNegativeStock = CheckBox4->isChecked();
    s.values.stockShortWarn = CheckBox5->isChecked();
    return s;
}

void TF_AccountAdd::nextPage() {
    if (currentPage() == 0) {
        // The set name is checked before the database name, and the first refusal is shown while
        // the page stays; e.g. a refused set name stops here and the database name is not checked.
        if (showRefusal(messages_, this,
                        AccountSets::checkName(AdvEdit1->text(), QStringLiteral("账套名称"),
                                               AccountSets::SetNameField)))
            return;
        if (showRefusal(messages_, this,
                        AccountSets::checkName(AdvEdit2->text(), QStringLiteral("数据库名称"),
                                               AccountSets::DatabaseNameField)))
            return;
        showPage(1);
        return;
    }
    if (currentPage() == 1) {
        // Page 1 only checks the amount edit; a problem is shown against that edit's objectName.
        if (NumberEdit* bad = NumberEdit::firstProblem({AdvEdit5})) {
            showRefusal(messages_, this, Refusal{bad->refusal(), bad->objectName()});
            return;
        }
        const AccountSets::NewSet s = newSet();
        Label13->setText(s.name);
        Label14->setText(s.databaseName);
        // The folder label shows the field's native form, not newSet's converted folder.
        Label15->setText(AdvEdit3->text());
        showPage(2);
    }
}

void TF_AccountAdd::previousPage() {
    // On page 0 nothing happens, and no checks run when going back.
    if (currentPage() > 0) showPage(currentPage() - 1);
}

void TF_AccountAdd::chooseFolder() {
    QFileDialog dialog(this, QStringLiteral("选择数据库保存的路径"),
                       QDir::fromNativeSeparators(AdvEdit3->text()));
    dialog.setObjectName(QStringLiteral("FolderDialog1"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Cancelling, or selecting nothing, leaves the folder as it was.
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    AdvEdit3->setText(QDir::toNativeSeparators(dialog.selectedFiles().front()));
}

void TF_AccountAdd::finish() {
    const AccountSets::NewSet s = newSet();
    Check refused;
    RegistryRow row;
    // A false result from guarded ends here with the dialog still open; the wait cursor lasts only
    // while create runs, because its object ends with the lambda.
    if (!guarded(messages_, QStringLiteral("增加账套失败"), [&] {
            WaitCursor wait;
            refused = AccountSets::create(registry_, s, &row);
        }))
        return;
    // A refusal from create also keeps the wizard open, with all entries kept for correction.
    if (refused) {
        // The field concerned is on the first page.
        showRefusal(messages_, this, refused);
        return;
    }
    // created_ is set before accept, so onAdd in the chooser can read created() once runModal
    // returns.
    created_ = row;
    accept();
}
