#pragma once

#include <QHeaderView>
#include <utility>

// The title row of a grid whose columns come in groups: a column titled
// "group|title" shows its title under a band that carries the group's name
// over every neighbouring shown column of the same group ("配件信息" over
// 配件编码, 配件名称, …). A title without "|" fills the whole height. Without
// any group the header is one row, as a plain header.
class BandedHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandedHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

    // "配件信息|配件编码" gives "配件信息" and "配件编码"; a title without
    // "|" (or with nothing before it) has no group.
    static QString groupOf(const QString& title);
    static QString titleOf(const QString& title);

    QString groupOfSection(int logicalIndex) const;
    // The band over a column: the first and last visual index of the shown
    // columns of its group next to it; {-1, -1} for a column without group.
    std::pair<int, int> bandSpan(int column) const;
    // Whether any column has a group (the header is two rows high).
    bool hasBands() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
