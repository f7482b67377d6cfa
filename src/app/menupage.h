#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <functional>

class CommandRegistry;
class QToolButton;

// A menu page of the navigation tab (purchase, sales, repair, stock, money,
// settings): picture buttons and text links, each running one command of the
// registry. RzPanel1 holds the main buttons, RzPanel2 (where the page has
// one) the column of links; the main window positions both when it resizes.
class MenuPage : public QFrame {
    Q_OBJECT
public:
    using Runner = std::function<void(const QString& command)>;
    MenuPage(const QString& frameName, const QString& pageCode, CommandRegistry& registry, Runner run,
             QWidget* parent = nullptr);

    const QString& pageCode() const { return pageCode_; }

    QFrame* RzPanel1 = nullptr;
    QFrame* RzPanel2 = nullptr;

    // The button or link of that name (nullptr when the page has none).
    QToolButton* control(const QString& name) const;
    // Greys the buttons whose command cannot run yet.
    void updateEnabled();

protected:
    // A picture button of the main panel; it runs "<page>.<name>" unless
    // `command` names another. A link always runs "<page>.<name>".
    QToolButton* tile(const QString& name, const QString& caption, const QString& glyph, int size = 64,
                      const QString& command = {});
    // Links of the side panel, in order; a link shows its command's caption.
    void links(const QStringList& names);
    // A link placed by the caller on the main panel.
    QToolButton* makeLink(const QString& name);
    // Sizes the panels to their contents.
    void finishPanels();
    void paintEvent(QPaintEvent* event) override;

private:
    QString commandOf(const QString& name, const QString& command) const;

    QString pageCode_;
    CommandRegistry& registry_;
    Runner run_;
};
