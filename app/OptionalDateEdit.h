#pragma once
#include <QDate>
#include <QWidget>

class QDateEdit;
class QToolButton;

namespace brevant {

/// A date picker that can also be empty (the creation-date range is optional).
class OptionalDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget* parent = nullptr);
    /// The date, or a null QDate when the picker is empty.
    QDate date() const;
    void setDate(const QDate& date);
    void clear() { setDate(QDate()); }
    QDateEdit* editor() const { return m_edit; }
    QToolButton* clearButton() const { return m_clear; }
    /// Names the picker and its clear button after the field's caption, for screen
    /// readers.
    void setFieldName(const QString& name);

private:
    QDateEdit* m_edit;
    QToolButton* m_clear;
};

} // namespace brevant
