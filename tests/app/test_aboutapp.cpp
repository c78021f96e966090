// The about window: its form, its texts with the engine version, and their
// renewal when the interface language changes, also while it is hidden.
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "aboutapp.h"
#include "form_checks.h"
#include "mapplication.h"
#include "ui_aboutapp.h"

namespace {

// Builds one entry per member of the form record, in declaration order. verify_fields expects
// entry i at offset i * sizeof(void*), so this order must follow the record exactly. For example,
// verticalSpacer_iconTop, the fourth entry, must sit at 3 * sizeof(void*), which is 24 bytes with
// 8-byte pointers.
QList<form_checks::field> fieldsOf(const Ui_AboutApp& ui) {
  return {
      FORM_FIELD(ui, gridLayout_2, QGridLayout),
      FORM_FIELD(ui, widget_icon, QWidget),
      FORM_FIELD(ui, gridLayout, QGridLayout),
      FORM_FIELD(ui, verticalSpacer_iconTop, QSpacerItem),
      FORM_FIELD(ui, toolButton_bigIcon, QToolButton),
      FORM_FIELD(ui, verticalSpacer_iconBottom, QSpacerItem),
      FORM_FIELD(ui, horizontalSpacer_right, QSpacerItem),
      FORM_FIELD(ui, widget, QWidget),
      FORM_FIELD(ui, gridLayout_3, QGridLayout),
      FORM_FIELD(ui, verticalSpacer_textBottom, QSpacerItem),
      FORM_FIELD(ui, verticalSpacer_afterAppName, QSpacerItem),
      FORM_FIELD(ui, label_userManual, QLabel),
      FORM_FIELD(ui, verticalSpacer_textTop, QSpacerItem),
      FORM_FIELD(ui, label_appName, QLabel),
      FORM_FIELD(ui, label_appInfo, QLabel),
      FORM_FIELD(ui, verticalSpacer_afterAppInfo, QSpacerItem),
  };
}

// tree lists children in insertion order, not column order. So widget, at column 1, comes after
// horizontalSpacer_right, at column 2.
const QString expectedTree =
    "gridLayout_2["
    "widget_icon@0,0,1,1, horizontalSpacer_right@0,2,1,1, widget@0,1,1,1]";
const QString expectedIconTree =
    "gridLayout[verticalSpacer_iconTop@0,0,1,1, toolButton_bigIcon@1,0,1,1, verticalSpacer_iconBottom@2,0,1,1]";
// Each of rows 0 to 6 holds one item. The items appear in the order they were added, which differs
// from row order, so this string fixes both where each item sits and the order of insertion.
const QString expectedTextTree =
    "gridLayout_3[verticalSpacer_textBottom@6,0,1,1, verticalSpacer_afterAppName@2,0,1,1, "
    "label_userManual@5,0,1,1, verticalSpacer_textTop@0,0,1,1, label_appName@1,0,1,1, label_appInfo@3,0,1,1, "
    "verticalSpacer_afterAppInfo@4,0,1,1]";

using form_checks::spacer_shape;

// Each spacer field's expected size hint, then its horizontal and vertical policy. verify_fields
// fails on any spacer field whose name is missing here.
const QMap<QString, spacer_shape> expectedSpacers = {
    {"verticalSpacer_iconTop", {20, 30, QSizePolicy::Minimum, QSizePolicy::Fixed}},
    {"verticalSpacer_iconBottom", {20, 194, QSizePolicy::Minimum, QSizePolicy::Expanding}},
    {"horizontalSpacer_right", {30, 20, QSizePolicy::Fixed, QSizePolicy::Minimum}},
    {"verticalSpacer_textBottom", {20, 129, QSizePolicy::Minimum, QSizePolicy::Expanding}},
    {"verticalSpacer_afterAppName", {20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed}},
    {"verticalSpacer_textTop", {20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed}},
    {"verticalSpacer_afterAppInfo", {20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed}},
};

const QString englishDescription =
    "Report generator. It is used to convert measurement data from a source binary file (*.rbf) to a report file "
    "in publicly available format.";
const QString russianDescription = QString::fromUtf8(
    "Генератор отчетов. Он используется для преобразования данных измерений из исходного двоичного файла (*.rbf) "
    "в файл отчета в общедоступном формате.");

}  // namespace

// Qt Test runs the private slots in declaration order. cleanup runs after each one.
class AboutAppTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();
  void formRecordFieldsAndTree();
  void formPlaceholders();
  void builtHiddenOnTopAndTranslated();
  void followsLanguageWhileHidden();
  void takesNoFocusAndShowsNoIcon();

 private:
  // Hands back the window's own form record, so checks see the live widgets that the window set up
  // and translated.
  Ui_AboutApp& form(AboutApp& window) { return *window.ui; }
};

// Every test assumes Russian on entry. The language change reaches windows through a queued
// connection, so processing events here keeps a late retranslation from spilling into the next
// test.
void AboutAppTest::cleanup() {
  MApplication::instance()->setLanguage(Russian);
  QCoreApplication::processEvents();
}

void AboutAppTest::formRecordFieldsAndTree() {
  AboutApp window;
  const Ui_AboutApp& ui = form(window);
  const QList<form_checks::field> fields = fieldsOf(ui);
  QCOMPARE(fields.size(), 16);
  QCOMPARE(sizeof(Ui_AboutApp), 16 * sizeof(void*));
  form_checks::verify_fields(fields, expectedSpacers);
  // A failed QCOMPARE inside verify_fields returns only from that helper. Stopping here keeps the
  // tree checks from dereferencing a null field.
  if (QTest::currentTestFailed()) return;

  const auto names = form_checks::item_names(fields);
  QCOMPARE(window.layout(), ui.gridLayout_2);
  QCOMPARE(form_checks::tree(ui.gridLayout_2, names), expectedTree);
  QCOMPARE(ui.widget_icon->layout(), ui.gridLayout);
  QCOMPARE(form_checks::tree(ui.gridLayout, names), expectedIconTree);
  QCOMPARE(ui.widget->layout(), ui.gridLayout_3);
  QCOMPARE(form_checks::tree(ui.gridLayout_3, names), expectedTextTree);
  QCOMPARE(ui.widget_icon->parentWidget(), static_cast<QWidget*>(&window));
  QCOMPARE(ui.widget->parentWidget(), static_cast<QWidget*>(&window));
  QCOMPARE(ui.toolButton_bigIcon->parentWidget(), ui.widget_icon);
  for (QLabel* label : {ui.label_userManual, ui.label_appName, ui.label_appInfo})
    QCOMPARE(label->parentWidget(), ui.widget);

  QCOMPARE(ui.widget_icon->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  QCOMPARE(ui.widget_icon->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
  QCOMPARE(ui.label_appName->font().pointSize(), 13);
  QVERIFY(ui.label_appName->font().bold());
  QCOMPARE(ui.label_appName->alignment(), Qt::AlignCenter);
  QVERIFY(ui.label_appInfo->wordWrap());
  QVERIFY(ui.label_userManual->wordWrap());
  QVERIFY(!ui.label_appName->wordWrap());

  // No margins or spacing are set: each grid keeps what the style gives a fresh layout in its place.
  QWidget plainWindow;
  // Reference layouts: a grid on a top-level widget and a grid on a child widget. Their margins
  // and spacing are what the style gives a layout that nobody configured.
  auto* plainChild = new QWidget(&plainWindow);
  auto* windowGrid = new QGridLayout(&plainWindow);
  auto* childGrid = new QGridLayout(plainChild);
  QCOMPARE(ui.gridLayout_2->contentsMargins(), windowGrid->contentsMargins());
  QCOMPARE(ui.gridLayout_2->spacing(), windowGrid->spacing());
  for (QGridLayout* grid : {ui.gridLayout, ui.gridLayout_3}) {
    QCOMPARE(grid->contentsMargins(), childGrid->contentsMargins());
    QCOMPARE(grid->spacing(), childGrid->spacing());
  }
  // Without this check, the comparisons above would also pass if every margin were zero.
  QVERIFY(childGrid->contentsMargins() != QMargins(0, 0, 0, 0));
}

// Runs setupUi on a bare widget with no AboutApp behind it. This shows the form's own defaults,
// including the placeholder label texts that AboutApp later replaces.
void AboutAppTest::formPlaceholders() {
  QWidget bare;
  Ui_AboutApp ui;
  ui.setupUi(&bare);
  QCOMPARE(bare.objectName(), QString("AboutApp"));
  QCOMPARE(bare.size(), QSize(447, 261));
  QCOMPARE(bare.windowTitle(), QString("Form"));
  for (QLabel* label : {ui.label_userManual, ui.label_appName, ui.label_appInfo})
    QCOMPARE(label->text(), QString("TextLabel"));
}

void AboutAppTest::builtHiddenOnTopAndTranslated() {
  AboutApp window;
  QVERIFY(!window.isVisible());
  QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
  QCOMPARE(window.windowModality(), Qt::NonModal);
  QCOMPARE(window.size(), QSize(447, 261));
  QCOMPARE(window.styleSheet(),
           QString("QToolButton {border: 0px solid #8f8f91;border-radius: 6px;}QToolButton:pressed {}"));
  const Ui_AboutApp& ui = form(window);
  QCOMPARE(window.windowTitle(), QString::fromUtf8("О программе Генератор отчетов"));
  // The name label holds a fixed text ending in engine version 1.0.1. The language checks below
  // expect it to stay the same in both languages.
  QCOMPARE(ui.label_appName->text(), QString("quorix 1.0.1"));
  QCOMPARE(ui.label_appInfo->text(), russianDescription);
  QCOMPARE(ui.label_userManual->text(),
           QString::fromUtf8("Руководство пользователя содержит дополнительную информацию."));
}

// The window must retranslate whether hidden or shown. The spy counts one translationChanged
// emission per actual language change.
void AboutAppTest::followsLanguageWhileHidden() {
  AboutApp window;
  const Ui_AboutApp& ui = form(window);
  QSignalSpy changes(MApplication::instance(), &MApplication::translationChanged);
  MApplication::instance()->setLanguage(English);
  // The connection is queued: nothing changes before the event loop runs.
  QCOMPARE(window.windowTitle(), QString::fromUtf8("О программе Генератор отчетов"));
  // QTRY_COMPARE runs the event loop until the queued update arrives or Qt Test's default timeout
  // expires.
  QTRY_COMPARE(window.windowTitle(), QString("About Report generator"));
  QVERIFY(!window.isVisible());
  QCOMPARE(ui.label_appName->text(), QString("quorix 1.0.1"));
  QCOMPARE(ui.label_appInfo->text(), englishDescription);
  QCOMPARE(ui.label_userManual->text(), QString("User manual contains additional information"));

  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  MApplication::instance()->setLanguage(Russian);
  QTRY_COMPARE(window.windowTitle(), QString::fromUtf8("О программе Генератор отчетов"));
  QCOMPARE(ui.label_appInfo->text(), russianDescription);
  QCOMPARE(ui.label_appName->text(), QString("quorix 1.0.1"));
  // Exactly two emissions: English, then Russian. The cleanup of the previous test emits before
  // the spy exists, so it is not counted.
  QCOMPARE(changes.count(), 2);
}

// Shows the window so that layout runs, which gives verticalSpacer_iconTop a real geometry for the
// last check.
void AboutAppTest::takesNoFocusAndShowsNoIcon() {
  AboutApp window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  const Ui_AboutApp& ui = form(window);
  // findChildren searches recursively, so this covers every nested widget, including
  // layout-managed labels and the tool button.
  for (QWidget* child : window.findChildren<QWidget*>())
    QVERIFY2(child->focusPolicy() == Qt::NoFocus, qPrintable(child->objectName()));
  QVERIFY(ui.toolButton_bigIcon->icon().isNull());
  QVERIFY(ui.toolButton_bigIcon->text().isEmpty());
  // Sized before the first layout, so the invalid size leaves the style's own:
  // that of a button in the same window that nobody sized.
  const QToolButton unsized(&window);
  QCOMPARE(ui.toolButton_bigIcon->iconSize(), unsized.iconSize());
  QVERIFY(ui.verticalSpacer_iconTop->geometry().width() > 0);
}

// The offscreen platform lets windows be shown and exposed with no display. The application object
// must exist before any widget is created.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  MApplication application(argc, argv);
  AboutAppTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_aboutapp.moc"
