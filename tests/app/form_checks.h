// Helpers for the window tests: naming the items of a form record, printing a
// layout tree with those names, and catching the next modal dialog.
#pragma once

#include <QApplication>
#include <QGridLayout>
#include <QLayout>
#include <QMap>
#include <QSpacerItem>
#include <QString>
#include <QStringList>
#include <QSizePolicy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <type_traits>

namespace form_checks {

// One field of a form record: its name, its offset in the record and what it points to.
struct field {
  QString name;
  size_t offset;
  QObject* object;     // widgets and layouts
  QSpacerItem* spacer; // spacer items
  QString className;   // the exact class the field is declared with
};

template <typename T>
field make_field(const char* name, size_t offset, T* pointer, const char* className) {
  field result{QString::fromLatin1(name), offset, nullptr, nullptr, QString::fromLatin1(className)};
  if constexpr (std::is_base_of_v<QObject, T>)
    result.object = pointer;
  else
    result.spacer = pointer;
  return result;
}

struct spacer_shape {
  int width, height;
  QSizePolicy::Policy horizontal, vertical;
};

// Checks that the fields lie in declaration order, one pointer each, that every
// widget and layout carries its field's name and class, and every spacer its shape.
inline void verify_fields(const QList<field>& fields, const QMap<QString, spacer_shape>& expectedSpacers) {
  for (int i = 0; i < fields.size(); ++i) {
    const form_checks::field& f = fields[i];
    QCOMPARE(f.offset, i * sizeof(void*));
    if (f.className == "QSpacerItem") {
      QVERIFY2(f.spacer != nullptr, qPrintable(f.name));
      QVERIFY2(expectedSpacers.contains(f.name), qPrintable(f.name));
      const spacer_shape shape = expectedSpacers[f.name];
      QCOMPARE(f.spacer->sizeHint(), QSize(shape.width, shape.height));
      QCOMPARE(f.spacer->sizePolicy().horizontalPolicy(), shape.horizontal);
      QCOMPARE(f.spacer->sizePolicy().verticalPolicy(), shape.vertical);
    } else {
      QVERIFY2(f.object != nullptr, qPrintable(f.name));
      QCOMPARE(f.object->objectName(), f.name);
      QCOMPARE(QString(f.object->metaObject()->className()), f.className);
    }
  }
}

// Names every layout item of the record by its field, so that a tree can be printed.
inline QMap<const void*, QString> item_names(const QList<field>& fields) {
  QMap<const void*, QString> names;
  for (const field& f : fields) names[f.object != nullptr ? static_cast<const void*>(f.object) : f.spacer] = f.name;
  return names;
}

inline QString item_name(QLayoutItem* item, const QMap<const void*, QString>& names) {
  const void* key = item;
  if (item->widget() != nullptr)
    key = item->widget();
  else if (item->layout() != nullptr)
    key = item->layout();
  else if (item->spacerItem() != nullptr)
    key = item->spacerItem();
  return names.value(key, QStringLiteral("?"));
}

// The layout as "name[child, child@row,column,rows,columns, sub[...]]", children in insertion order.
inline QString tree(QLayout* layout, const QMap<const void*, QString>& names) {
  QStringList children;
  auto* grid = qobject_cast<QGridLayout*>(layout);
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    QString text = item->layout() != nullptr ? tree(item->layout(), names) : item_name(item, names);
    if (grid != nullptr) {
      int row = 0, column = 0, rows = 0, columns = 0;
      grid->getItemPosition(i, &row, &column, &rows, &columns);
      text += QString("@%1,%2,%3,%4").arg(row).arg(column).arg(rows).arg(columns);
    }
    children << text;
  }
  return names.value(layout, QStringLiteral("?")) + "[" + children.join(", ") + "]";
}

// Polls for the next application-modal widget, hands it to `inspect` and closes it.
class modal_catcher {
 public:
  explicit modal_catcher(std::function<void(QWidget*)> inspect) : inspect_(std::move(inspect)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible()) return;
      timer_.stop();
      inspect_(modal);
      modal->close();
      caught_ = true;
    });
    timer_.start();
  }
  bool caught() const { return caught_; }

 private:
  std::function<void(QWidget*)> inspect_;
  QTimer timer_;
  bool caught_ = false;
};

}  // namespace form_checks

#define FORM_FIELD(record, name, type) \
  form_checks::make_field<type>(#name, offsetof(std::decay_t<decltype(record)>, name), (record).name, #type)
