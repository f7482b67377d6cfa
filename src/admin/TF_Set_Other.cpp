#include "TF_Set_Other.h"

#include "formkit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One button of the page: its object name, its UTF-8 caption and the command it runs. kButtons
// lists them in grid order, entry i going to row i / 3, column i % 3. The thirteenth entry,
// Button15, therefore sits alone at row 4, column 0.
struct ButtonDef {
    const char* name;
    const char* caption;
    const char* command;
};

// In the page's order: the operator's own, the data, the shop, the tools,
// the account sets.
const ButtonDef kButtons[] = {
    {"Button1", "修改密码", "N59"},
    {"Button2", "数据备份", "MenuItem12"},
    {"Button3", "数据恢复", "N57"},
    {"Button4", "本单位信息", "N60"},
    {"Button5", "参数设置", "MenuItem11"},
    {"Button6", "系统初始化", "N62"},
    {"Button7", "报表设计", "N58"},
    {"Button8", "查看日志", "N61"},
    {"Button9", "期初建账", "MenuItem10"},
    {"Button10", "付款方式", "MenuItem9"},
    // The status bar's switch: the chosen set is opened with a login of its own.
    {"Button11", "更换账套", "Form1.Label1"},
    {"Button12", "升级数据库", "N63"},
    {"Button15", "账套管理", "N7"},
};

} // namespace

TF_Set_Other::TF_Set_Other(CommandRegistry& registry, const CommandEnv& env, QWidget* parent)
    : QDialog(parent), registry_(registry), env_(env) {
    setObjectName(QStringLiteral("F_Set_Other"));
    setWindowTitle(QStringLiteral("其它设置"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    int i = 0;
    for (const ButtonDef& d : kButtons) {
        QPushButton* b = FormKit::button(QString::fromUtf8(d.caption), d.name, this);
        b->setMinimumSize(120, 40);
        const QString name = b->objectName();
        // The name is captured by value because the lambda outlives the loop variable.
        connect(b, &QPushButton::clicked, this, [this, name] { run(name); });
        grid->addWidget(b, i / 3, i % 3);
        buttons_ << b;
        ++i;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addLayout(grid);
    updateEnabled();
    // The listener's id is kept so that the destructor can remove it; the registry must not call
    // updateEnabled on a destroyed dialog.
    listener_ = registry_.addListener([this] { updateEnabled(); });
}

TF_Set_Other::~TF_Set_Other() {
    registry_.removeListener(listener_);
}

// A name missing from kButtons yields an empty command, which is passed to the registry as it is.
QString TF_Set_Other::commandOf(const QString& button) {
    for (const ButtonDef& d : kButtons)
        if (button == QLatin1String(d.name)) return QString::fromLatin1(d.command);
    return {};
}

CommandRegistry::Result TF_Set_Other::run(const QString& button) {
    // A copy is changed, so env_ keeps its own window for later runs.
    CommandEnv env = env_;
    env.window = this;
    return registry_.run(commandOf(button), env);
}

void TF_Set_Other::updateEnabled() {
    // Each button asks the registry about its own command, looked up through its object name.
    for (QPushButton* b : std::as_const(buttons_))
        b->setEnabled(registry_.isEnabled(commandOf(b->objectName())));
}

QPushButton* TF_Set_Other::button(const QString& name) const {
    for (QPushButton* b : buttons_)
        if (b->objectName() == name) return b;
    return nullptr;
}
