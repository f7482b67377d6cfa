#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>

class Messages;
class QPushButton;

// "报表设计": the eleven document templates, each opened in the template
// designer. The caller runs the rights test (报表设置) before opening it.
class TF_Report : public QDialog {
    Q_OBJECT
public:
    // Opens the designer on a template file of the report folder; the program
    // uses ReportKit::openDesigner, tests record the call.
    using Designer = std::function<void(const QString& fileName)>;

    explicit TF_Report(Messages& messages, QWidget* parent = nullptr, Designer designer = {});

    // Button1 … Button11 in the order of the dialog.
    std::array<QPushButton*, 11> buttons{};

    // The menu item "报表设计" and the other-settings page: creates the dialog,
    // shows it modally and frees it.
    static void execDialog(Messages& messages, QWidget* parent = nullptr);

private:
    Messages& messages_;
    Designer designer_;
};
