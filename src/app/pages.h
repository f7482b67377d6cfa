#pragma once

#include "menupage.h"

// The menu pages of the main window's navigation tab. Each button and link
// runs the command "<page code>.<control name>" of the registry (or the
// command it names), so the pages hold no behaviour of their own.

class TF_Purchase : public MenuPage { // F_Purchase1, page code "Purchase"
    Q_OBJECT
public:
    TF_Purchase(CommandRegistry& registry, Runner run, QWidget* parent = nullptr);
};

class TF_Sale : public MenuPage { // F_Sale1, "Sale"
    Q_OBJECT
public:
    TF_Sale(CommandRegistry& registry, Runner run, QWidget* parent = nullptr);
};

class TF_wx : public MenuPage { // F_wx1, "WX"
    Q_OBJECT
public:
    TF_wx(CommandRegistry& registry, Runner run, QWidget* parent = nullptr);
};

class TF_KC : public MenuPage { // F_KC1, "KC"
    Q_OBJECT
public:
    TF_KC(CommandRegistry& registry, Runner run, QWidget* parent = nullptr);
};

class TF_Money : public MenuPage { // F_Money1, "Money1"
    Q_OBJECT
public:
    TF_Money(CommandRegistry& registry, Runner run, QWidget* parent = nullptr);
};

class TF_Setup : public MenuPage { // F_Setup1, "Setup"
    Q_OBJECT
public:
    TF_Setup(CommandRegistry& registry, Runner run, QWidget* parent = nullptr);
};
