#pragma once

#include "often.h"

#include <QDialog>
#include <QListWidget>
#include <functional>
#include <vector>

class QPushButton;
class QToolButton;
class Messages;

// A list of the shortcuts dialog that hands every drop to the dialog; the
// list a drop lands on alone decides whether it adds or removes.
class OftenList : public QListWidget {
    Q_OBJECT
public:
    explicit OftenList(QWidget* parent = nullptr);
    std::function<void()> dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// "自定义快捷键": chooses up to 15 functions for the shortcut buttons.
class TF_Often_Custom : public QDialog {
    Q_OBJECT
public:
    // `current`: the shortcuts as saved. `save` writes the right list
    // (throws DbError on failure); `saved` runs after a successful save.
    TF_Often_Custom(const std::vector<OftenEntry>& current, Messages& messages,
                    std::function<void(const std::vector<OftenEntry>&)> save, std::function<void()> saved,
                    QWidget* parent = nullptr);

    // Appends the selected function of the left list; refused with a
    // message when 15 are defined already.
    bool SpeedButton1Click();
    // Removes the selected entry of the right list.
    void SpeedButton2Click();
    // "保存"
    void Button1Click();

    std::vector<OftenEntry> entries() const;

    OftenList* ListView1 = nullptr; // all functions
    OftenList* ListView2 = nullptr; // the defined shortcuts
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    void append(QListWidget* list, const OftenEntry& entry);

    Messages& messages_;
    std::function<void(const std::vector<OftenEntry>&)> save_;
    std::function<void()> saved_;
};
