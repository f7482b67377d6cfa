/*
 * Sets the program's look in one call: apply installs the Fusion style, a palette based on that
 * style's standard palette, and a Noto Sans CJK SC application font, then picks the style sheet. A
 * readable Skins.skn supplies the entire sheet; otherwise builtInStyleSheet is used, so the two
 * are never combined. The return value tells the caller which skin file, if any, is in force.
 */
#include "shellskin.h"

#include "programfolder.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace ShellSkin {

// Rules select widgets by object name (Form1, AdvPanel2, RzStatusBar1 and others) or by a dynamic
// "role" property, so widget code must set matching names and roles. Qt evaluates property
// selectors when a widget is polished, so a role changed later needs a re-polish to take effect.
QString builtInStyleSheet() {
    return QStringLiteral(R"(
QMainWindow#Form1 { background: #eef2f7; }
QFrame#AdvPanel1[role="toolbar"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2a6cb5, stop:1 #174a86);
    border-bottom: 1px solid #0f3563;
}
QToolButton[role="toolbarButton"] {
    color: white; border: 1px solid transparent; border-radius: 6px; padding: 4px 2px;
    font-size: 10pt;
}
QToolButton[role="toolbarButton"]:hover { background: rgba(255,255,255,0.16); border-color: rgba(255,255,255,0.35); }
QToolButton[role="toolbarButton"]:pressed { background: rgba(0,0,0,0.18); }
QToolButton[role="toolbarButton"]:disabled { color: rgba(255,255,255,0.45); }
QLabel#ProductTitle { color: white; font-size: 20pt; font-weight: bold; }
QLabel#ProductVersion { color: #cfe0f5; font-size: 10pt; }

QFrame#AdvPanel2 {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #24364f, stop:1 #2d4462);
    border-right: 1px solid #1a2739;
}
QToolButton[role="navigation"] {
    color: #dbe6f3; text-align: left; border: none; border-left: 4px solid transparent;
    padding-left: 14px; font-size: 11pt;
}
QToolButton[role="navigation"]:hover { background: rgba(255,255,255,0.08); color: white; }
QToolButton[role="navigation"]:checked {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #3b79c4, stop:1 #2d5f9e);
    border-left: 4px solid #ffc94a; color: white; font-weight: bold;
}

QTabWidget#AdvPageControl1::pane { border: none; border-top: 1px solid #b8c6d8; background: #f4f7fb; }
QTabWidget#AdvPageControl1 > QTabBar::tab {
    background: #dbe4ef; color: #25384f; border: 1px solid #b8c6d8; border-bottom: none;
    padding: 3px 14px; min-height: 18px; margin-right: 2px;
    border-top-left-radius: 4px; border-top-right-radius: 4px;
}
QTabWidget#AdvPageControl1 > QTabBar::tab:selected { background: #ffffff; color: #12467f; font-weight: bold; }
QTabWidget#AdvPageControl1 > QTabBar::tab:hover:!selected { background: #e8eef6; }

QFrame[role="tiles"] {
    background: rgba(255,255,255,0.82); border: 1px solid #d3dce8; border-radius: 10px;
}
QToolButton[role="tile"] {
    color: #22354c; border: 1px solid transparent; border-radius: 8px; font-size: 10.5pt; padding: 4px;
}
QToolButton[role="tile"]:hover { background: #eaf2fc; border-color: #b9d2ef; }
QToolButton[role="tile"]:pressed { background: #d8e7f8; }
QToolButton[role="tile"]:disabled { color: #9aa7b6; }
QLabel[role="arrow"] { color: #9fb3c9; font-size: 20pt; }
QFrame[role="links"] {
    background: rgba(255,255,255,0.9); border: 1px solid #d3dce8; border-radius: 10px;
}
QToolButton[role="link"] {
    color: #1d5fa8; border: none; text-align: left; padding: 4px 2px; font-size: 10pt;
}
QToolButton[role="link"]:hover { color: #d8562b; text-decoration: underline; }
QToolButton[role="link"]:disabled { color: #9aa7b6; }

QFrame[role="often"] { background: #f4f7fb; }
QFrame[role="card"] { background: white; border: 1px solid #d3dce8; border-radius: 8px; }
QLabel[role="cardTitle"] { color: #1d4f8a; font-weight: bold; font-size: 10.5pt; }
QToolButton[role="shortcut"], QToolButton[role="recent"] {
    color: #22354c; border: 1px solid transparent; border-radius: 6px;
}
QToolButton[role="shortcut"]:hover, QToolButton[role="recent"]:hover { background: #eaf2fc; border-color: #b9d2ef; }

QStatusBar#RzStatusBar1 { background: #dfe6ef; border-top: 1px solid #b8c6d8; color: #25384f; }
QStatusBar#RzStatusBar1::item { border: none; }
QLabel[role="pane"] { border-right: 1px solid #b8c6d8; padding: 0 8px; }
QStatusBar#RzStatusBar1 QLabel#Label1 { color: #0b57c4; text-decoration: underline; padding: 0 6px; }

QMenuBar#MainMenu1 { background: #f6f8fb; border-bottom: 1px solid #d0d8e4; }
QMenuBar#MainMenu1::item { padding: 4px 12px; }
QMenuBar#MainMenu1::item:selected { background: #dbe7f6; color: #12467f; }
QMenu::item { padding: 5px 28px 5px 22px; }
QMenu::item:selected { background: #2f7dd1; color: white; }
QMenu::item:disabled { color: #a3adb9; }
QMenu::separator { height: 1px; background: #dde3ea; margin: 3px 8px; }

QTableView { gridline-color: #d5dde8; selection-background-color: #cfe2fa; selection-color: #10243d;
             alternate-background-color: #f5f8fc; }
QHeaderView::section { background: #e7edf5; border: none; border-right: 1px solid #c9d4e2;
                       border-bottom: 1px solid #c9d4e2; padding: 3px 6px; color: #22354c; }
)");
}

QString apply(QApplication& app) {
    // The style is set before the palette because the palette starts from this style's
    // standardPalette; in the other order it would be based on the previous style.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette pal = app.style()->standardPalette();
    // Only these four roles are overridden; every other palette colour keeps the Fusion default.
    pal.setColor(QPalette::Window, QColor(0xee, 0xf2, 0xf7));
    pal.setColor(QPalette::Highlight, QColor(0x2f, 0x7d, 0xd1));
    pal.setColor(QPalette::ToolTipBase, QColor(0xff, 0xfb, 0xe6));
    pal.setColor(QPalette::ToolTipText, QColor(0x22, 0x22, 0x22));
    app.setPalette(pal);

    // If this family is not installed, the SansSerif style hint lets Qt substitute a sans-serif
    // font.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(10);
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);

    // The path comes from ProgramFolder::file, and that same path is what the caller gets back
    // when the skin is used.
    const QString skin = ProgramFolder::file(QStringLiteral("Skins.skn"));
    QFile file(skin);
    // A file that exists but cannot be opened falls through to the built-in sheet. An opened file
    // is read whole as UTF-8 and applied as it stands, with Qt doing the parsing.
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        app.setStyleSheet(QString::fromUtf8(file.readAll()));
        return skin;
    }
    // Reached when the skin file is missing or unreadable; the empty return is how callers know
    // the built-in look is active.
    app.setStyleSheet(builtInStyleSheet());
    return {};
}

} // namespace ShellSkin
