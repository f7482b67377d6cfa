#pragma once

#include <QLineEdit>
#include <QString>

// The most characters an editor admits in a text field, by kind of field.
// The columns are plain text without a length of their own; these keep
// entries to what the lists, printed forms and document numbers can hold.
namespace FieldLengths {

constexpr int Code = 50;      // part codes and other codes typed by hand
constexpr int ShortText = 50; // units, shelf places, operator names
constexpr int Text = 100;     // specifications, brands, lookup entries, searches
constexpr int Name = 200;     // names, addresses, handbooks
constexpr int Remark = 250;   // remarks
constexpr int Password = 128;

// Shows a stored value in `edit`. A value longer than the field admits
// (stored before the limit, or by an import) widens the field to it, so that
// opening and saving a record never cuts a character off.
inline void setStoredText(QLineEdit* edit, const QString& text) {
    if (text.size() > edit->maxLength()) edit->setMaxLength(static_cast<int>(text.size()));
    edit->setText(text);
}

} // namespace FieldLengths
