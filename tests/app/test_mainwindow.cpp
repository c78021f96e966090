// The main window: its form, start state, language switch, file dialogs,
// report names, validation and saving real reports.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextCodec>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "aboutapp.h"
#include "form_checks.h"
#include "mainwindow.h"
#include "mapplication.h"
#include "program_arguments.h"
#include "engine_runner.h"
#include "rbf_builder.h"
#include "report_command.h"
#include "ui_mainwindow.h"

namespace {

// The exact style sheet the window must carry; startState compares both its text and its length of
// 81, so editing one means editing the other.
const QString styleSheet = "QToolButton {border: 0px solid #8f8f91;border-radius: 6px;}QToolButton:pressed {}";

// Lists the form record's members with the class each must have, through FORM_FIELD.
// formRecordFieldsAndTree expects 53 entries and a record exactly 53 pointers wide, so a member
// added to the form must also be added here. The names given here are also what form_checks::tree
// prints for layout items.
QList<form_checks::field> fieldsOf(const Ui_MainWindow& ui) {
  return {
      FORM_FIELD(ui, centralWidget, QWidget),
      FORM_FIELD(ui, gridLayout, QGridLayout),
      FORM_FIELD(ui, horizontalLayout_icons, QHBoxLayout),
      FORM_FIELD(ui, horizontalSpacer_icons, QSpacerItem),
      FORM_FIELD(ui, toolButton_langEn, QToolButton),
      FORM_FIELD(ui, toolButton_langRu, QToolButton),
      FORM_FIELD(ui, horizontalSpacer_help, QSpacerItem),
      FORM_FIELD(ui, toolButton_help, QToolButton),
      FORM_FIELD(ui, horizontalLayout_from, QHBoxLayout),
      FORM_FIELD(ui, verticalLayout_editFrom, QVBoxLayout),
      FORM_FIELD(ui, verticalSpacer_editFrom, QSpacerItem),
      FORM_FIELD(ui, label_from, QLabel),
      FORM_FIELD(ui, lineEdit_from, QLineEdit),
      FORM_FIELD(ui, verticalLayout_buttonFrom, QVBoxLayout),
      FORM_FIELD(ui, verticalSpacer_buttonFrom, QSpacerItem),
      FORM_FIELD(ui, pushButton_from, QPushButton),
      FORM_FIELD(ui, verticalLayout_format, QVBoxLayout),
      FORM_FIELD(ui, verticalSpacer_format, QSpacerItem),
      FORM_FIELD(ui, label_format, QLabel),
      FORM_FIELD(ui, horizontalLayout_format, QHBoxLayout),
      FORM_FIELD(ui, horizontalSpacer_formatLeft, QSpacerItem),
      FORM_FIELD(ui, checkBox_formatPdf, QCheckBox),
      FORM_FIELD(ui, horizontalSpacer_formatMiddle, QSpacerItem),
      FORM_FIELD(ui, checkBox_formatTxt, QCheckBox),
      FORM_FIELD(ui, horizontalSpacer_formatRight, QSpacerItem),
      FORM_FIELD(ui, verticalSpacer_options, QSpacerItem),
      FORM_FIELD(ui, verticalLayout_lang, QVBoxLayout),
      FORM_FIELD(ui, verticalSpacer_lang, QSpacerItem),
      FORM_FIELD(ui, label_lang, QLabel),
      FORM_FIELD(ui, horizontalLayout_lang, QHBoxLayout),
      FORM_FIELD(ui, horizontalSpacer_langLeft, QSpacerItem),
      FORM_FIELD(ui, checkBox_langRu, QCheckBox),
      FORM_FIELD(ui, horizontalSpacer_langMiddle, QSpacerItem),
      FORM_FIELD(ui, checkBox_langEn, QCheckBox),
      FORM_FIELD(ui, horizontalSpacer_langRight, QSpacerItem),
      FORM_FIELD(ui, horizontalLayout_to, QHBoxLayout),
      FORM_FIELD(ui, verticalLayout_editTo, QVBoxLayout),
      FORM_FIELD(ui, verticalSpacer_editTo, QSpacerItem),
      FORM_FIELD(ui, label_to, QLabel),
      FORM_FIELD(ui, lineEdit_to, QLineEdit),
      FORM_FIELD(ui, verticalLayout_buttonTo, QVBoxLayout),
      FORM_FIELD(ui, verticalSpacer_buttonTo, QSpacerItem),
      FORM_FIELD(ui, pushButton_to, QPushButton),
      FORM_FIELD(ui, horizontalLayout_save, QHBoxLayout),
      FORM_FIELD(ui, horizontalSpacer_saveLeft, QSpacerItem),
      FORM_FIELD(ui, verticalLayout_buttonSave, QVBoxLayout),
      FORM_FIELD(ui, verticalSpacer_buttonSave, QSpacerItem),
      FORM_FIELD(ui, pushButton_save, QPushButton),
      FORM_FIELD(ui, horizontalSpacer_saveRight, QSpacerItem),
      FORM_FIELD(ui, verticalSpacer_save, QSpacerItem),
      FORM_FIELD(ui, menuBar, QMenuBar),
      FORM_FIELD(ui, mainToolBar, QToolBar),
      FORM_FIELD(ui, statusBar, QStatusBar),
  };
}

// The grid of the central widget, children in the order they were added.
const QString expectedTree =
    "gridLayout["
    "horizontalLayout_icons[horizontalSpacer_icons, toolButton_langEn, toolButton_langRu, horizontalSpacer_help, "
    "toolButton_help]@0,0,1,2, "
    "horizontalLayout_from[verticalLayout_editFrom[verticalSpacer_editFrom, label_from, lineEdit_from], "
    "verticalLayout_buttonFrom[verticalSpacer_buttonFrom, pushButton_from]]@1,0,1,2, "
    "verticalLayout_format[verticalSpacer_format, label_format, horizontalLayout_format[horizontalSpacer_formatLeft, "
    "checkBox_formatPdf, horizontalSpacer_formatMiddle, checkBox_formatTxt, horizontalSpacer_formatRight]]@2,0,1,1, "
    "verticalSpacer_options@2,1,2,1, "
    "verticalLayout_lang[verticalSpacer_lang, label_lang, horizontalLayout_lang[horizontalSpacer_langLeft, "
    "checkBox_langRu, horizontalSpacer_langMiddle, checkBox_langEn, horizontalSpacer_langRight]]@3,0,1,1, "
    "horizontalLayout_to[verticalLayout_editTo[verticalSpacer_editTo, label_to, lineEdit_to], "
    "verticalLayout_buttonTo[verticalSpacer_buttonTo, pushButton_to]]@4,0,1,2, "
    "horizontalLayout_save[horizontalSpacer_saveLeft, verticalLayout_buttonSave[verticalSpacer_buttonSave, "
    "pushButton_save], horizontalSpacer_saveRight]@5,0,1,1, "
    "verticalSpacer_save@5,1,1,1]";

using form_checks::spacer_shape;

// Keyed by spacer name, each entry holds the two sizes and the two size policies that
// verify_fields checks on that spacer. Horizontal spacers expand sideways; vertical ones expand
// downwards, except verticalSpacer_buttonSave, which stays fixed.
const QMap<QString, spacer_shape> expectedSpacers = {
    {"horizontalSpacer_icons", {40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum}},
    {"horizontalSpacer_help", {3, 20, QSizePolicy::Fixed, QSizePolicy::Minimum}},
    {"verticalSpacer_editFrom", {20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding}},
    {"verticalSpacer_format", {20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding}},
    {"verticalSpacer_lang", {20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding}},
    {"verticalSpacer_editTo", {20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding}},
    {"verticalSpacer_buttonFrom", {20, 17, QSizePolicy::Minimum, QSizePolicy::Expanding}},
    {"verticalSpacer_buttonTo", {20, 17, QSizePolicy::Minimum, QSizePolicy::Expanding}},
    {"horizontalSpacer_formatLeft", {40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum}},
    {"horizontalSpacer_formatMiddle", {40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum}},
    {"horizontalSpacer_formatRight", {40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum}},
    {"horizontalSpacer_langLeft", {40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum}},
    {"horizontalSpacer_langMiddle", {40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum}},
    {"horizontalSpacer_langRight", {40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum}},
    {"horizontalSpacer_saveLeft", {40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum}},
    {"horizontalSpacer_saveRight", {40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum}},
    {"verticalSpacer_options", {68, 180, QSizePolicy::Minimum, QSizePolicy::Expanding}},
    {"verticalSpacer_buttonSave", {20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed}},
    {"verticalSpacer_save", {68, 51, QSizePolicy::Minimum, QSizePolicy::Expanding}},
};

// What a message box showed before the test closed it.
struct box_texts {
  QString title, text, informative;
  // Number of buttons in the box; every box checked here must have exactly one.
  int buttons = 0;
  // Starts true, so a test that checks !hasIcon fails when no box was ever caught, rather than
  // passing on a default.
  bool hasIcon = true;
  Qt::TextFormat textFormat = Qt::AutoText;
  Qt::TextFormat informativeFormat = Qt::AutoText;  // of the label that shows the informative text
  QString informativeShown;                         // what that label holds
};

// Wraps a modal_catcher whose callback copies what a QMessageBox shows into seen. Any other modal
// widget is ignored and leaves seen untouched, so a stray dialog cannot fill it with wrong values.
form_checks::modal_catcher catchBox(box_texts* seen) {
  return form_checks::modal_catcher([seen](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) return;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->informative = box->informativeText();
    seen->buttons = box->buttons().size();
    seen->hasIcon = box->icon() != QMessageBox::NoIcon;
    seen->textFormat = box->textFormat();
    // QMessageBox exposes no accessor for the label that shows the informative text, so the label
    // is found by matching its text. When several labels match, the last one found wins.
    for (QLabel* label : box->findChildren<QLabel*>()) {
      if (label->text() != seen->informative) continue;
      seen->informativeFormat = label->textFormat();
      seen->informativeShown = label->text();
    }
  });
}

}  // namespace

// A QtTest test object. Each private slot is one test case, run by qExec in the order declared.
// init runs before each test and cleanup after it. The reportNames and
// validationNamesFirstMissingItem tests run once per row of their _data functions.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before every test; records the state that cleanup puts back.
  void init();
  void cleanup();

  void formRecordFieldsAndTree();
  void formPlaceholdersAndOwnName();
  void focusFollowsCreationOrder();
  void startState();
  void languageSwitchBothWays();
  void sameFlagChangesNothing();
  void helpShowsTheOneAboutWindow();
  void dialogsOpenInTheCurrentDirectory();
  void pathsComeBackWithSlashes();
  // Feeds reportNames one row per source and output-directory pair, with the base name and the
  // four report paths expected.
  void reportNames_data();
  void reportNames();
  void validationNamesFirstMissingItem_data();
  void validationNamesFirstMissingItem();
  void saveOneReport();
  void saveFourReports();
  void failingJobAmongGoodOnes();
  void resultShowsPathsAsTyped();
  void blankSourceFailsEveryJob();
  void savePassesTheLogLevel();
  void saveFromProgramDirectoryInLegacyEncoding();
  void savePassesPathsInTheLocaleEncoding();
  void undrawableChartFailsThatSaveOnly();

 private:
  // Clicks a flag and waits until the window title shows the language, so texts read after the
  // call are already translated.
  void switchLanguage(QToolButton* flag, MainWindow& window, const QString& title);
  // Gives tests the generated form behind a MainWindow, so they drive and read its widgets
  // directly.
  Ui_MainWindow& form(MainWindow& window) { return *window.ui; }
  // Writes a fixture measurement file built by rbf_builder into the shared temporary directory and
  // returns its path.
  QString measurementFile(const QString& name);
  // Shows the window in English with the source and the output directory filled in.
  Ui_MainWindow& showInEnglish(MainWindow& window, const QString& source, const QString& outputDir);
  // Clicks Save and waits for the box it brings; false when none came within the time.
  bool saveAndCatch(Ui_MainWindow& ui, box_texts* seen, int timeoutMs = 60000);
  // Saves all four reports from the English interface and returns what the result box said.
  void saveAllFourInEnglish(const QString& source, const QString& outputDir, box_texts* seen);

  // Shared by every test for the lifetime of the test object; QTemporaryDir removes it when the
  // object is destroyed.
  QTemporaryDir work;
  // The working directory found by init. Some tests change it themselves, and a save leaves the
  // program's directory current (saveOneReport), so cleanup restores it.
  QString startDir;
};

void MainWindowTest::init() {
  // If the temporary directory could not be created, every test fails here instead of writing
  // somewhere unexpected.
  QVERIFY(work.isValid());
  startDir = QDir::currentPath();
}

// Every test starts from the Russian interface and the directory it found.
void MainWindowTest::cleanup() {
  // The language belongs to the application, not to one window, so it is reset. Otherwise a test
  // that switched to English would leave the next window in English, and startState and the
  // Russian-text checks would fail.
  MApplication::instance()->setLanguage(Russian);
  // Lets events posted by the language change run now, rather than inside the next test.
  QCoreApplication::processEvents();
  QDir::setCurrent(startDir);
}

// The fixture builder's default measurement file; its base name decides the report names, e.g.
// "run.2021.rbf" gives run_ru.pdf.
QString MainWindowTest::measurementFile(const QString& name) {
  const QString path = work.filePath(name);
  fixture::write_file(path.toStdString(), fixture::rbf_file{}.build());
  return path;
}

// Shows the window first, then switches the language and waits for the English title. After that
// it sets the paths through the window's setters instead of typing them into the fields.
Ui_MainWindow& MainWindowTest::showInEnglish(MainWindow& window, const QString& source, const QString& outputDir) {
  window.show();
  Ui_MainWindow& ui = form(window);
  switchLanguage(ui.toolButton_langEn, window, QString::fromUtf8("Vortan KVX: \u2800 Report generator"));
  window.setInputFile(source);
  window.setOutputDir(outputDir);
  return ui;
}

// The catcher is created before the click because the save may open its modal box while click() is
// still running; a catcher made afterwards would miss it. qWaitFor keeps processing events until
// the box is caught or the timeout passes.
bool MainWindowTest::saveAndCatch(Ui_MainWindow& ui, box_texts* seen, int timeoutMs) {
  auto catcher = catchBox(seen);
  ui.pushButton_save->click();
  return QTest::qWaitFor([&catcher] { return catcher.caught(); }, timeoutMs);
}

// The window starts with PDF and Russian ticked (startState), so also ticking TXT and English
// gives four jobs. A failed QVERIFY here returns only from this helper, which is why each caller
// checks QTest::currentTestFailed() right after calling it.
void MainWindowTest::saveAllFourInEnglish(const QString& source, const QString& outputDir, box_texts* seen) {
  MainWindow window;
  Ui_MainWindow& ui = showInEnglish(window, source, outputDir);
  ui.checkBox_formatTxt->setChecked(true);
  ui.checkBox_langEn->setChecked(true);
  // Four conversions get twice the default timeout of a single save.
  QVERIFY(saveAndCatch(ui, seen, 120000));
}

void MainWindowTest::switchLanguage(QToolButton* flag, MainWindow& window, const QString& title) {
  // The retranslation may finish after click() returns, so the title is compared with retries
  // within the QTRY timeout.
  flag->click();
  QTRY_COMPARE(window.windowTitle(), title);
}

// Checks the generated form record member by member, then its layout tree, the window-level bars
// and the sizes that MainWindow changes after setupUi.
void MainWindowTest::formRecordFieldsAndTree() {
  MainWindow window;
  const Ui_MainWindow& ui = form(window);
  const QList<form_checks::field> fields = fieldsOf(ui);
  QCOMPARE(fields.size(), 53);
  // Every member is a pointer, so the record's size shows that it holds nothing beyond the 53
  // members listed.
  QCOMPARE(sizeof(Ui_MainWindow), 53 * sizeof(void*));
  form_checks::verify_fields(fields, expectedSpacers);
  // verify_fields reports failures without returning from this function, so the test stops here
  // instead of adding failures that only follow from the first one.
  if (QTest::currentTestFailed()) return;

  // Renders the grid and its nested layouts as names with their children; the four numbers after
  // each @ are the item's grid cell and span, as in expectedTree.
  QCOMPARE(form_checks::tree(ui.gridLayout, form_checks::item_names(fields)), expectedTree);
  QCOMPARE(ui.centralWidget->layout(), ui.gridLayout);
  QCOMPARE(window.centralWidget(), ui.centralWidget);
  QCOMPARE(window.menuWidget(), ui.menuBar);
  QCOMPARE(window.statusBar(), ui.statusBar);
  QCOMPARE(window.toolBarArea(ui.mainToolBar), Qt::TopToolBarArea);
  // 665 is the window width that setupUi sets (formPlaceholdersAndOwnName checks 665 by 574), so
  // the menu bar spans the full width.
  QCOMPARE(ui.menuBar->width(), 665);
  QVERIFY(ui.menuBar->actions().isEmpty());
  QVERIFY(ui.mainToolBar->actions().isEmpty());
  // Layouts do not own widgets, so every widget placed in the nested layouts must still be a
  // direct child of the central widget. Only the central widget itself and the three window bars
  // are exempt.
  for (const form_checks::field& f : fields) {
    auto* widget = qobject_cast<QWidget*>(f.object);
    if (widget == nullptr || widget == ui.centralWidget || widget == ui.menuBar || widget == ui.mainToolBar ||
        widget == ui.statusBar)
      continue;
    QVERIFY2(widget->parentWidget() == ui.centralWidget, qPrintable(f.name));
  }

  // Both rows are laid out as spacer, box, spacer, box, spacer (see expectedTree). Stretch factors
  // of 5, 1, 1, 1, 5 give each outer spacer five times the room of the middle one, keeping the two
  // boxes close together in the centre.
  for (QBoxLayout* boxes : {static_cast<QBoxLayout*>(ui.horizontalLayout_format),
                            static_cast<QBoxLayout*>(ui.horizontalLayout_lang)}) {
    QList<int> stretches;
    for (int i = 0; i < boxes->count(); ++i) stretches << boxes->stretch(i);
    QCOMPARE(stretches, QList<int>({5, 1, 1, 1, 5}));
  }
  // With RightToLeft, each check box draws its indicator to the right of its text.
  for (QCheckBox* box : {ui.checkBox_formatPdf, ui.checkBox_formatTxt, ui.checkBox_langRu, ui.checkBox_langEn})
    QCOMPARE(box->layoutDirection(), Qt::RightToLeft);
  for (QLabel* label : {ui.label_from, ui.label_format, ui.label_lang, ui.label_to})
    QCOMPARE(label->alignment(), Qt::AlignCenter);
  QCOMPARE(ui.gridLayout->spacing(), 6);
  QCOMPARE(ui.gridLayout->contentsMargins(), QMargins(11, 11, 11, 11));

  // The window widens these after the form is built; the rest keep 6.
  QCOMPARE(ui.verticalLayout_editFrom->spacing(), 10);
  QCOMPARE(ui.verticalLayout_buttonFrom->spacing(), 10);
  QCOMPARE(ui.horizontalLayout_from->spacing(), 20);
  QCOMPARE(ui.horizontalLayout_from->contentsMargins(), QMargins(0, 0, 0, 0));
  QCOMPARE(ui.verticalLayout_editTo->spacing(), 10);
  QCOMPARE(ui.verticalLayout_buttonTo->spacing(), 10);
  QCOMPARE(ui.horizontalLayout_to->spacing(), 20);
  QCOMPARE(ui.horizontalLayout_to->contentsMargins(), QMargins(0, 0, 0, 0));
  // The format and language groups, both vertical and horizontal, use 10 as well.
  for (QLayout* layout : {static_cast<QLayout*>(ui.verticalLayout_format), static_cast<QLayout*>(ui.horizontalLayout_format),
                          static_cast<QLayout*>(ui.verticalLayout_lang), static_cast<QLayout*>(ui.horizontalLayout_lang)})
    QCOMPARE(layout->spacing(), 10);
  // Only these three keep the default of 6 that setupUi gives.
  QCOMPARE(ui.horizontalLayout_icons->spacing(), 6);
  QCOMPARE(ui.horizontalLayout_save->spacing(), 6);
  QCOMPARE(ui.verticalLayout_buttonSave->spacing(), 6);
  QCOMPARE(ui.lineEdit_from->minimumHeight(), 34);
  QCOMPARE(ui.lineEdit_to->minimumHeight(), 34);
}

// Runs setupUi on a plain QMainWindow, so only the generated form's own values show, without the
// texts, icons and ticks that MainWindow sets afterwards.
void MainWindowTest::formPlaceholdersAndOwnName() {
  QMainWindow bare;
  Ui_MainWindow ui;
  ui.setupUi(&bare);
  QCOMPARE(bare.objectName(), QString("MainWindow"));
  QCOMPARE(bare.size(), QSize(665, 574));
  QCOMPARE(bare.windowTitle(), QString("MainWindow"));
  const QList<QPair<QAbstractButton*, QString>> buttons = {
      {ui.pushButton_from, "Button"},     {ui.checkBox_formatPdf, "CheckBox"}, {ui.checkBox_formatTxt, "CheckBox"},
      {ui.checkBox_langRu, "CheckBox"},   {ui.checkBox_langEn, "CheckBox"},    {ui.pushButton_to, "Button"},
      {ui.pushButton_save, "PushButton"}, {ui.toolButton_langEn, ""},          {ui.toolButton_langRu, ""},
      {ui.toolButton_help, ""}};
  for (const auto& [button, text] : buttons) {
    QCOMPARE(button->text(), text);
    QVERIFY(!button->isChecked());
    QVERIFY(button->icon().isNull());
  }
  for (QLabel* label : {ui.label_from, ui.label_format, ui.label_lang, ui.label_to})
    QCOMPARE(label->text(), QString("TextLabel"));
  for (QLineEdit* edit : {ui.lineEdit_from, ui.lineEdit_to}) {
    QVERIFY(edit->text().isEmpty());
    QVERIFY(!edit->isReadOnly());
  }

  // Generated setupUi names the window only when it has no name yet, so a name set beforehand must
  // survive.
  QMainWindow named;
  named.setObjectName("kept");
  Ui_MainWindow other;
  other.setupUi(&named);
  QCOMPARE(named.objectName(), QString("kept"));
}

// Walks the focus chain from the first flag and collects every widget that accepts Tab focus; the
// result must match the order the widgets appear in the form.
void MainWindowTest::focusFollowsCreationOrder() {
  MainWindow window;
  const Ui_MainWindow& ui = form(window);
  const QList<QWidget*> expected = {ui.toolButton_langEn, ui.toolButton_langRu, ui.toolButton_help,
                                    ui.lineEdit_from,     ui.pushButton_from,   ui.checkBox_formatPdf,
                                    ui.checkBox_formatTxt, ui.checkBox_langRu,  ui.checkBox_langEn,
                                    ui.lineEdit_to,       ui.pushButton_to,     ui.pushButton_save};
  QList<QWidget*> chain;
  QWidget* widget = ui.toolButton_langEn;
  do {
    if (widget->focusPolicy() & Qt::TabFocus) chain << widget;
    widget = widget->nextInFocusChain();
  } while (widget != ui.toolButton_langEn && chain.size() < 40);
  QCOMPARE(chain, expected);
}

// Before show(), the window must already be Russian, with PDF and Russian ticked, empty paths,
// icons on the three tool buttons and the style sheet above.
void MainWindowTest::startState() {
  MainWindow window;
  const Ui_MainWindow& ui = form(window);
  QVERIFY(!window.isVisible());
  QCOMPARE(window.objectName(), QString("MainWindow"));
  QCOMPARE(window.styleSheet(), styleSheet);
  QCOMPARE(window.styleSheet().size(), 81);
  QCOMPARE(window.iconSize(), QSize(48, 48));
  QVERIFY(!window.windowIcon().isNull());
  for (QToolButton* button : {ui.toolButton_langEn, ui.toolButton_langRu, ui.toolButton_help}) {
    QVERIFY(!button->icon().isNull());
    QCOMPARE(button->iconSize(), QSize(26, 26));
    QVERIFY(button->text().isEmpty());
  }
  // The help icon is named without a suffix and still found.
  QCOMPARE(ui.toolButton_help->icon().pixmap(QSize(32, 32)).size(), QSize(32, 32));
  QVERIFY(ui.checkBox_formatPdf->isChecked());
  QVERIFY(!ui.checkBox_formatTxt->isChecked());
  QVERIFY(ui.checkBox_langRu->isChecked());
  QVERIFY(!ui.checkBox_langEn->isChecked());
  QVERIFY(ui.lineEdit_from->text().isEmpty());
  QVERIFY(ui.lineEdit_to->text().isEmpty());
  QCOMPARE(window.windowTitle(), QString::fromUtf8("Генератор отчетов Вортан KVX"));
  QCOMPARE(ui.pushButton_save->text(), QString::fromUtf8("Сохранить"));

  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  // After activation, focus is on the source Browse button, although the three tool buttons and
  // the source field come before it in the tab chain checked above.
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui.pushButton_from));
  // Heights are checked after layout; at least the 34-pixel minimum that formRecordFieldsAndTree
  // checks.
  QVERIFY(ui.lineEdit_from->height() >= 34);
  QVERIFY(ui.lineEdit_to->height() >= 34);
}

void MainWindowTest::languageSwitchBothWays() {
  MainWindow window;
  Ui_MainWindow& ui = form(window);
  // Each case reads its text through a getter, so the same table can be checked after every
  // switch.
  struct text_case {
    std::function<QString()> shown;
    QString english, russian;
  };
  const QList<text_case> texts = {
      {[&] { return window.windowTitle(); }, QString::fromUtf8("Vortan KVX: \u2800 Report generator"),
       QString::fromUtf8("Генератор отчетов Вортан KVX")},
      {[&] { return ui.label_from->text(); }, "Choose path to measurement results file (*.rbf)",
       QString::fromUtf8("Выберите файл с результатами измерений (*.rbf)")},
      {[&] { return ui.pushButton_from->text(); }, "Browse ...", QString::fromUtf8("Обзор ...")},
      {[&] { return ui.label_format->text(); }, "Specify the report format",
       QString::fromUtf8("Укажите формат отчета")},
      {[&] { return ui.checkBox_formatPdf->text(); }, "PDF", "PDF"},
      {[&] { return ui.checkBox_formatTxt->text(); }, "TXT", "TXT"},
      {[&] { return ui.label_lang->text(); }, "Specify the report language", QString::fromUtf8("Укажите язык отчета")},
      {[&] { return ui.checkBox_langRu->text(); }, "Russian", QString::fromUtf8("Русский")},
      {[&] { return ui.checkBox_langEn->text(); }, "English", QString::fromUtf8("Английский")},
      {[&] { return ui.label_to->text(); }, "Specify a directory where to save the report(s)",
       QString::fromUtf8("Укажите, где сохранить отчет")},
      {[&] { return ui.pushButton_to->text(); }, "Browse ...", QString::fromUtf8("Обзор ...")},
      {[&] { return ui.pushButton_save->text(); }, "Save", QString::fromUtf8("Сохранить")},
  };
  // The window starts in Russian, so every text must match its Russian column before any click.
  for (const text_case& t : texts) QCOMPARE(t.shown(), t.russian);

  // Ticks and paths the user set must survive both switches.
  ui.checkBox_formatTxt->setChecked(true);
  ui.checkBox_langRu->setChecked(false);
  ui.lineEdit_from->setText("/data/run.rbf");
  ui.lineEdit_to->setText("/reports");

  switchLanguage(ui.toolButton_langEn, window, texts[0].english);
  for (const text_case& t : texts) QCOMPARE(t.shown(), t.english);
  switchLanguage(ui.toolButton_langRu, window, texts[0].russian);
  for (const text_case& t : texts) QCOMPARE(t.shown(), t.russian);

  // PDF is still ticked by default, TXT and the Russian untick come from this test, and English
  // was never ticked. Retranslation therefore changes no tick, and neither of the path fields
  // checked next.
  QVERIFY(ui.checkBox_formatPdf->isChecked());
  QVERIFY(ui.checkBox_formatTxt->isChecked());
  QVERIFY(!ui.checkBox_langRu->isChecked());
  QVERIFY(!ui.checkBox_langEn->isChecked());
  QCOMPARE(ui.lineEdit_from->text(), QString("/data/run.rbf"));
  QCOMPARE(ui.lineEdit_to->text(), QString("/reports"));
  // Retranslating must not drop the help icon set at construction.
  QVERIFY(!ui.toolButton_help->icon().isNull());
}

void MainWindowTest::sameFlagChangesNothing() {
  MainWindow window;
  Ui_MainWindow& ui = form(window);
  // Counts the application's language-change signals, so the test can show that clicking the
  // current language's flag does not emit one.
  QSignalSpy changes(MApplication::instance(), &MApplication::translationChanged);
  // A text the retranslation would overwrite shows whether it ran.
  ui.label_from->setText("marker");
  ui.toolButton_langRu->click();
  // No event can be awaited for something that should not happen, so a short fixed wait gives a
  // late retranslation the chance to show up.
  QTest::qWait(50);
  QCOMPARE(changes.count(), 0);
  QCOMPARE(ui.label_from->text(), QString("marker"));

  ui.toolButton_langEn->click();
  QTRY_COMPARE(ui.label_from->text(), QString("Choose path to measurement results file (*.rbf)"));
  QCOMPARE(changes.count(), 1);
  // The signal carries the new language as its first argument.
  QCOMPARE(changes.at(0).at(0).toInt(), int(English));
  ui.label_from->setText("marker");
  // Clicking English again while English is current must also leave both the signal count and the
  // marker alone.
  ui.toolButton_langEn->click();
  QTest::qWait(50);
  QCOMPARE(changes.count(), 1);
  QCOMPARE(ui.label_from->text(), QString("marker"));
}

// The window creates its about window up front as a hidden top-level widget. Help shows that same
// object without blocking the main window, and it can be shown again after being closed.
void MainWindowTest::helpShowsTheOneAboutWindow() {
  MainWindow window;
  window.show();
  AboutApp* about = window.about;
  QVERIFY(about != nullptr);
  QVERIFY(about->parent() == nullptr);
  QVERIFY(!about->isVisible());
  form(window).toolButton_help->click();
  QTRY_VERIFY(about->isVisible());
  // Non-modal, so the main window stays usable while it is open.
  QVERIFY(!about->isModal());
  QVERIFY(window.isEnabled());
  // A second click while it is open must not add another about window; all top-level widgets are
  // counted below.
  form(window).toolButton_help->click();
  QTest::qWait(20);
  int aboutWindows = 0;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (qobject_cast<AboutApp*>(top) != nullptr) ++aboutWindows;
  QCOMPARE(aboutWindows, 1);
  about->close();
  QVERIFY(!about->isVisible());
  form(window).toolButton_help->click();
  QTRY_VERIFY(about->isVisible());
  // Reopening reuses the same object; the pointer is unchanged.
  QCOMPARE(window.about, about);
}

void MainWindowTest::dialogsOpenInTheCurrentDirectory() {
  // The dialogs must open in the current directory, so it is set to a known path first.
  QVERIFY(QDir::setCurrent(work.path()));
  MainWindow window;
  window.show();
  Ui_MainWindow& ui = form(window);
  const QString current = QDir::currentPath();

  struct dialog_seen {
    QString title, directory;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QFileDialog::ViewMode view = QFileDialog::Detail;
    QStringList filters;
    bool dirsOnly = false;
  };
  // Records the file dialog's title, starting directory, modes and filters when it appears; any
  // other modal widget is ignored.
  auto catchDialog = [](dialog_seen* seen) {
    return form_checks::modal_catcher([seen](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (dialog == nullptr) return;
      seen->title = dialog->windowTitle();
      seen->directory = dialog->directory().absolutePath();
      seen->mode = dialog->fileMode();
      seen->view = dialog->viewMode();
      seen->filters = dialog->nameFilters();
      seen->dirsOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
    });
  };

  // A cancelled dialog empties the field, even one that held a path.
  ui.lineEdit_from->setText("/old/run.rbf");
  dialog_seen file;
  {
    auto catcher = catchDialog(&file);
    ui.pushButton_from->click();
    QTRY_VERIFY(catcher.caught());
  }
  // The window is still in Russian here, so the file dialog has a Russian title and filter.
  QCOMPARE(file.title, QString::fromUtf8("Поиск файлов"));
  QCOMPARE(file.directory, current);
  QCOMPARE(file.mode, QFileDialog::ExistingFile);
  QCOMPARE(file.view, QFileDialog::List);
  QCOMPARE(file.filters, QStringList(QString::fromUtf8("Файлы измерений (*.rbf)")));
  QTRY_VERIFY(ui.lineEdit_from->text().isEmpty());

  // The directory dialog is checked in English, so both languages of the dialog titles are
  // covered.
  switchLanguage(ui.toolButton_langEn, window, QString::fromUtf8("Vortan KVX: \u2800 Report generator"));
  ui.lineEdit_to->setText("/old");
  dialog_seen dir;
  {
    auto catcher = catchDialog(&dir);
    ui.pushButton_to->click();
    QTRY_VERIFY(catcher.caught());
  }
  QCOMPARE(dir.title, QString("Find dirs"));
  QCOMPARE(dir.directory, current);
  QCOMPARE(dir.mode, QFileDialog::Directory);
  // The directory dialog lists directories only, in list view, like the file dialog.
  QVERIFY(dir.dirsOnly);
  QCOMPARE(dir.view, QFileDialog::List);
  QTRY_VERIFY(ui.lineEdit_to->text().isEmpty());
}

void MainWindowTest::pathsComeBackWithSlashes() {
  MainWindow window;
  // Paths set through the window come back in the platform's separators; on a system with '/' as
  // separator they are unchanged.
  window.setInputFile("/data/run.rbf");
  QCOMPARE(form(window).lineEdit_from->text(), QDir::toNativeSeparators("/data/run.rbf"));
  window.setOutputDir("/reports/");
  // The output directory comes back exactly as set, trailing separator included.
  QCOMPARE(window.outputDir(), QString("/reports/"));
  window.setInputFile(QString());
  QVERIFY(form(window).lineEdit_from->text().isEmpty());
  // Typed text counts as much as a chosen path and is neither trimmed nor resolved.
  form(window).lineEdit_from->setText(" rel/run.rbf ");
  QCOMPARE(window.inputFile(), QString(" rel/run.rbf "));
}

// The rows show how names are built. The base name is the text before the first dot of the file
// name, so "run.2021.rbf" gives "run", and "/data/.rbf" and "/data/" give an empty base. The
// directory and the name are joined with '/' without looking at the directory's last character, so
// "/" gives "//run_en.pdf".
void MainWindowTest::reportNames_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("outputDir");
  QTest::addColumn<QString>("baseName");
  QTest::addColumn<QStringList>("files");  // PDF en, PDF ru, TXT en, TXT ru
  QTest::newRow("dots") << "/data/run.2021.rbf" << "/reports" << "run"
                        << QStringList{"/reports/run_en.pdf", "/reports/run_ru.pdf", "/reports/run_en.txt",
                                       "/reports/run_ru.txt"};
  QTest::newRow("no dot") << "/data/data" << "/out" << "data"
                          << QStringList{"/out/data_en.pdf", "/out/data_ru.pdf", "/out/data_en.txt",
                                         "/out/data_ru.txt"};
  QTest::newRow("leading dot") << "/data/.rbf" << "/out" << ""
                               << QStringList{"/out/_en.pdf", "/out/_ru.pdf", "/out/_en.txt", "/out/_ru.txt"};
  QTest::newRow("source ends in separator") << "/data/" << "/out" << ""
                                            << QStringList{"/out/_en.pdf", "/out/_ru.pdf", "/out/_en.txt",
                                                           "/out/_ru.txt"};
  QTest::newRow("directory ends in separator") << "run.rbf" << "/" << "run"
                                               << QStringList{"//run_en.pdf", "//run_ru.pdf", "//run_en.txt",
                                                              "//run_ru.txt"};
}

// Checks the base name, the per-language name with its _en or _ru suffix and the full report paths
// for each data row.
void MainWindowTest::reportNames() {
  QFETCH(QString, source);
  QFETCH(QString, outputDir);
  QFETCH(QString, baseName);
  QFETCH(QStringList, files);
  MainWindow window;
  window.setInputFile(source);
  window.setOutputDir(outputDir);
  QCOMPARE(window.baseName(), baseName);
  QCOMPARE(window.reportName(English), baseName + "_en");
  QCOMPARE(window.reportName(Russian), baseName + "_ru");
  // NoLanguage has no suffix, so it gives a null string rather than a name.
  QVERIFY(window.reportName(NoLanguage).isNull());
  QCOMPARE((QStringList{window.outputFile(Pdf, English), window.outputFile(Pdf, Russian),
                        window.outputFile(Txt, English), window.outputFile(Txt, Russian)}),
           files);
  // A format value other than Pdf and Txt, or NoLanguage, gives a null path.
  QVERIFY(window.outputFile(2, English).isNull());
  QVERIFY(window.outputFile(Pdf, NoLanguage).isNull());
}

// The rows show the order of the checks: source, output directory, format, language. Only the
// first missing item is named, e.g. "ticks but no source" reports the source although every box is
// ticked, and "source only" names the directory rather than the format.
void MainWindowTest::validationNamesFirstMissingItem_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("outputDir");
  QTest::addColumn<bool>("pdf");
  QTest::addColumn<bool>("txt");
  QTest::addColumn<bool>("english");
  QTest::addColumn<bool>("russian");
  QTest::addColumn<QString>("message");
  QTest::newRow("all empty") << "" << "" << false << false << false << false
                             << "Choose path to measurement results file (*.rbf)";
  QTest::newRow("source only") << "/data/run.rbf" << "" << false << false << false << false
                               << "Specify a directory where to save the report(s)";
  QTest::newRow("no format") << "/data/run.rbf" << "/out" << false << false << true << true
                             << "Specify the report format";
  QTest::newRow("no language") << "/data/run.rbf" << "/out" << false << true << false << false
                               << "Specify the report language";
  QTest::newRow("ticks but no source") << "" << "/out" << true << true << true << true
                                       << "Choose path to measurement results file (*.rbf)";
}

void MainWindowTest::validationNamesFirstMissingItem() {
  QFETCH(QString, source);
  QFETCH(QString, outputDir);
  QFETCH(bool, pdf);
  QFETCH(bool, txt);
  QFETCH(bool, english);
  QFETCH(bool, russian);
  QFETCH(QString, message);
  MainWindow window;
  window.show();
  Ui_MainWindow& ui = form(window);
  switchLanguage(ui.toolButton_langEn, window, QString::fromUtf8("Vortan KVX: \u2800 Report generator"));
  ui.lineEdit_from->setText(source);
  ui.lineEdit_to->setText(outputDir);
  ui.checkBox_formatPdf->setChecked(pdf);
  ui.checkBox_formatTxt->setChecked(txt);
  ui.checkBox_langEn->setChecked(english);
  ui.checkBox_langRu->setChecked(russian);
  // The working directory is listed before the save, so the test can show afterwards that a
  // rejected save wrote nothing there.
  QVERIFY(QDir::setCurrent(work.path()));
  const QStringList before = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

  box_texts seen;
  // No conversion runs, so a five-second wait is enough.
  QVERIFY(saveAndCatch(ui, &seen, 5000));
  QCOMPARE(seen.title, QString("Saving report"));
  QCOMPARE(seen.text, QString("Errors were detected when saving"));
  QCOMPARE(seen.informative, message);
  QCOMPARE(seen.buttons, 1);
  // Validation errors show the box with no icon, like the result box.
  QVERIFY(!seen.hasIcon);
  QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// With the defaults of PDF and Russian, one job runs; "run.2021.rbf" gives run_ru.pdf.
void MainWindowTest::saveOneReport() {
  const QString source = measurementFile("run.2021.rbf");
  QTemporaryDir out;
  MainWindow window;
  Ui_MainWindow& ui = showInEnglish(window, source, out.path());

  box_texts seen;
  QVERIFY(saveAndCatch(ui, &seen));
  QCOMPARE(seen.title, QString("Saving report"));
  QCOMPARE(seen.text, QString("The report was saved successfully"));
  // "Ok:" is padded to nine characters, the same width as "Error:   ", so the paths line up in the
  // result box.
  QCOMPARE(seen.informative, "Ok:      " + out.path() + "/run_ru.pdf");
  QCOMPARE(seen.buttons, 1);
  QVERIFY(!seen.hasIcon);

  QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"run_ru.pdf"});
  QFile pdf(out.filePath("run_ru.pdf"));
  QVERIFY(pdf.open(QIODevice::ReadOnly));
  // A real PDF starts with this header.
  QVERIFY(pdf.read(5) == "%PDF-");
  // Conversions run in the program's own directory and leave it current.
  QCOMPARE(QDir::currentPath(), QDir(QCoreApplication::applicationDirPath()).absolutePath());
}

void MainWindowTest::saveFourReports() {
  const QString source = measurementFile("self.rbf");
  QTemporaryDir out;
  box_texts seen;
  saveAllFourInEnglish(source, out.path(), &seen);
  // A failure inside saveAllFourInEnglish only returns from the helper, so the test stops here.
  if (QTest::currentTestFailed()) return;
  QCOMPARE(seen.title, QString("Saving reports"));
  QCOMPARE(seen.text, QString("The reports were saved successfully"));
  const QString dir = out.path();
  // Result lines come in job order (PDF en, PDF ru, TXT en, TXT ru), with a blank line between
  // jobs.
  QCOMPARE(seen.informative, "Ok:      " + dir + "/self_en.pdf\n\n" + "Ok:      " + dir + "/self_ru.pdf\n\n" +
                                 "Ok:      " + dir + "/self_en.txt\n\n" + "Ok:      " + dir + "/self_ru.txt");
  // QDir lists by name, not in job order.
  QCOMPARE(QDir(dir).entryList(QDir::Files),
           (QStringList{"self_en.pdf", "self_en.txt", "self_ru.pdf", "self_ru.txt"}));
  // Each TXT report is the engine's own for that language, byte for byte.
  for (int language : {English, Russian}) {
    QTemporaryDir reference;
    // Runs the engine directly on the same source and language, giving a reference to compare the
    // window's TXT output against.
    fixture::conversion request;
    request.source = source.toStdString();
    request.txt = reference.filePath("reference.txt").toStdString();
    request.language = language;
    QCOMPARE(fixture::run_conversion(request).status, 0);
    const QString name = language == English ? "self_en.txt" : "self_ru.txt";
    const std::string written = fixture::read_text(out.filePath(name).toStdString());
    QVERIFY(!written.empty());
    QVERIFY(written == fixture::read_text(request.txt));
  }
  // The two languages must differ, so a report written twice in one language cannot pass.
  QVERIFY(fixture::read_text(out.filePath("self_en.txt").toStdString()) !=
          fixture::read_text(out.filePath("self_ru.txt").toStdString()));
  // An external pdfinfo run must succeed on each PDF and report its page count.
  for (const QString name : {"self_en.pdf", "self_ru.pdf"}) {
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {out.filePath(name)});
    QVERIFY(pdfinfo.waitForFinished(30000));
    QCOMPARE(pdfinfo.exitCode(), 0);
    QVERIFY(pdfinfo.readAllStandardOutput().contains("Pages:"));
  }
}

void MainWindowTest::failingJobAmongGoodOnes() {
  const QString source = measurementFile("run.rbf");
  QTemporaryDir out;
  // A directory in the way of one report file makes that job alone fail.
  QVERIFY(QDir(out.path()).mkdir("run_en.txt"));
  box_texts seen;
  saveAllFourInEnglish(source, out.path(), &seen);
  if (QTest::currentTestFailed()) return;
  // The plural title still applies, and the text switches to the error message because one job
  // failed.
  QCOMPARE(seen.title, QString("Saving reports"));
  QCOMPARE(seen.text, QString("Errors were detected when saving"));
  const QString dir = out.path();
  // Only the blocked job's line starts with "Error:", in its own place in the job order.
  QCOMPARE(seen.informative, "Ok:      " + dir + "/run_en.pdf\n\n" + "Ok:      " + dir + "/run_ru.pdf\n\n" +
                                 "Error:   " + dir + "/run_en.txt\n\n" + "Ok:      " + dir + "/run_ru.txt");
  // The jobs after the failed one still ran.
  QVERIFY(QFileInfo(out.filePath("run_ru.txt")).isFile());
  QVERIFY(QFileInfo(out.filePath("run_en.pdf")).isFile());
  QVERIFY(QFileInfo(out.filePath("run_ru.pdf")).isFile());
}

// Names that look like markup must reach the box as they are, with the job lines apart.
void MainWindowTest::resultShowsPathsAsTyped() {
  QTemporaryDir out;
  QVERIFY(QDir(out.path()).mkdir("<i>x"));
  const QString dir = out.filePath("<i>x");
  const QString source = measurementFile("<b>run&amp;.rbf");
  MainWindow window;
  window.show();
  Ui_MainWindow& ui = form(window);
  window.setInputFile(source);
  window.setOutputDir(dir);
  ui.checkBox_formatTxt->setChecked(true);

  box_texts seen;
  QVERIFY(saveAndCatch(ui, &seen));
  // PDF and Russian by default plus TXT gives two jobs; the base name keeps "&amp;" as it was
  // typed.
  const QString expected = "Ok:      " + dir + "/<b>run&amp;_ru.pdf\n\n" + "Ok:      " + dir + "/<b>run&amp;_ru.txt";
  QCOMPARE(seen.informative, expected);
  // The label on screen holds the same string, so nothing was turned into markup.
  QCOMPARE(seen.informativeShown, expected);
  QCOMPARE(seen.informativeFormat, Qt::PlainText);
  QCOMPARE(seen.textFormat, Qt::PlainText);
  QCOMPARE(QDir(dir).entryList(QDir::Files), (QStringList{"<b>run&amp;_ru.pdf", "<b>run&amp;_ru.txt"}));

  // The validation box is plain as well.
  ui.lineEdit_to->clear();
  box_texts validation;
  // Validation runs no conversion, so five seconds is enough.
  QVERIFY(saveAndCatch(ui, &validation, 5000));
  QCOMPARE(validation.informativeFormat, Qt::PlainText);
  QCOMPARE(validation.textFormat, Qt::PlainText);
}

// The interface stays Russian here, and with English ticked next to the default Russian, two PDF
// jobs run.
void MainWindowTest::blankSourceFailsEveryJob() {
  QTemporaryDir out;
  MainWindow window;
  window.show();
  Ui_MainWindow& ui = form(window);
  // Blanks count as a filled field; the conversion then finds no such file.
  ui.lineEdit_from->setText("   ");
  window.setOutputDir(out.path());
  ui.checkBox_langEn->setChecked(true);

  box_texts seen;
  QVERIFY(saveAndCatch(ui, &seen));
  QCOMPARE(seen.title, QString::fromUtf8("Сохранение отчетов"));
  QCOMPARE(seen.text, QString::fromUtf8("При сохранении были обнаружены ошибки"));
  const QString dir = out.path();
  // The base name is the three blanks, so each path ends in "/   _en.pdf" or "/   _ru.pdf", and
  // both jobs fail.
  QCOMPARE(seen.informative, QString::fromUtf8("Ошибка:   ") + dir + "/   _en.pdf\n\n" +
                                 QString::fromUtf8("Ошибка:   ") + dir + "/   _ru.pdf");
  // A failed conversion writes no file.
  QVERIFY(QDir(dir).entryList(QDir::Files).isEmpty());
}

// Setting a log level switches the engine's progress callbacks off, so the command's
// progress signals show whether each conversion of a save got the command line's level.
void MainWindowTest::savePassesTheLogLevel() {
  // The level 5 comes from the "-x 5" that main adds to the command line.
  QCOMPARE(MApplication::instance()->logLevel(), 5);
  const QString source = measurementFile("level.rbf");
  QTemporaryDir out;
  Report::Command* command = Report::Command::instance();
  QSignalSpy progress(command, &Report::Command::progressInc);
  QSignalSpy ends(command, &Report::Command::progressEnd);
  // Without a level the same conversion signals.
  QCOMPARE(command->convert(QFile::encodeName(QCoreApplication::applicationDirPath()), QFile::encodeName(source),
                            QFile::encodeName(out.filePath("control.txt")), Txt, English, -1),
           int(ConvertOk));
  QVERIFY(progress.count() > 0);
  QCOMPARE(ends.count(), 1);
  progress.clear();
  ends.clear();

  box_texts seen;
  saveAllFourInEnglish(source, out.path(), &seen);
  if (QTest::currentTestFailed()) return;
  QCOMPARE(seen.text, QString("The reports were saved successfully"));
  // Five files: the four reports plus control.txt from the direct conversion above.
  QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 5);
  // Neither spy saw a signal, so every conversion of the save was given a level.
  QCOMPARE(progress.count(), 0);
  QCOMPARE(ends.count(), 0);
}

// A test program's directory is its build directory, so a copy of this program runs the save
// from /opt/<"Программы" in CP1251>/bin: the support files must go to the directory's bytes.
void MainWindowTest::saveFromProgramDirectoryInLegacyEncoding() {
  // Set only in the child process; with it, the copy runs the save instead of starting another
  // copy.
  const char* const copyMark = "QUORIX_WINDOW_TEST_COPY";
  if (qEnvironmentVariableIsSet(copyMark)) {
    const QString source = measurementFile("legacy.rbf");
    QTemporaryDir out;
    box_texts seen;
    saveAllFourInEnglish(source, out.path(), &seen);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(seen.text, QString("The reports were saved successfully"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 4);
    return;
  }
  fixture::temp_dir root;  // removes names that are not text as well
  // The directory name is given as raw bytes, not UTF-8.
  const std::string directory = root.path() + "/opt/\xcf\xf0\xee\xe3\xf0\xe0\xec\xec\xfb/bin";
  const std::string copy = directory + "/test_mainwindow";
  std::filesystem::create_directories(directory);
  std::filesystem::copy_file(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(), copy);
  // The mark comes first, followed by the whole environment of this process.
  std::vector<std::string> environment{std::string(copyMark) + "=1"};
  for (const QString& variable : QProcess::systemEnvironment())
    environment.push_back(variable.toLocal8Bit().toStdString());
  // The copy reports on this program's output; its exit status counts its failures.
  QCOMPARE(fixture::wait_for_child(fixture::start_program({copy, QTest::currentTestFunction()}, environment, {}, 300)),
           0);
  std::vector<std::string> left;
  // After the child ends, the program's directory must hold only the copied program.
  for (const auto& entry : std::filesystem::directory_iterator(directory)) left.push_back(entry.path().filename());
  QCOMPARE(left, std::vector<std::string>{"test_mainwindow"});
}

// Under a locale whose charset is KOI8-R, names are that charset's bytes on disk: the window
// hands the engine the source and the report paths as the file system takes them, not as UTF-8.
void MainWindowTest::savePassesPathsInTheLocaleEncoding() {
  // The locale codec decides how QFile::encodeName turns names into bytes; the scope guard below
  // puts it back on every exit, including a failed check that returns early.
  QTextCodec* const before = QTextCodec::codecForLocale();
  QTextCodec::setCodecForLocale(QTextCodec::codecForName("KOI8-R"));
  const auto restore = qScopeGuard([before] { QTextCodec::setCodecForLocale(before); });
  fixture::temp_dir root;  // removes names that are not text as well
  // The root path is decoded with the locale codec so that encodeName turns it back into the same
  // bytes, with only the appended names in the new charset.
  const QString outputDir = QFile::decodeName(QByteArray::fromStdString(root.path())) + QString::fromUtf8("/отчёты");
  const QString source = QFile::decodeName(QByteArray::fromStdString(root.path())) + QString::fromUtf8("/замер.rbf");
  const QByteArray outputBytes = QFile::encodeName(outputDir);
  QVERIFY(outputBytes.endsWith("/\xcf\xd4\xde\xa3\xd4\xd9"));  // KOI8-R, not UTF-8
  // The directory and the source are created under their KOI8-R bytes, so the window's save can
  // only find them if it uses the same encoding.
  QVERIFY(std::filesystem::create_directory(outputBytes.toStdString()));
  fixture::write_file(QFile::encodeName(source).toStdString(), fixture::rbf_file{}.build());

  MainWindow window;
  // PDF and Russian by default plus TXT gives two jobs.
  Ui_MainWindow& ui = showInEnglish(window, source, outputDir);
  ui.checkBox_formatTxt->setChecked(true);
  box_texts seen;
  QVERIFY(saveAndCatch(ui, &seen));
  QCOMPARE(seen.text, QString("The reports were saved successfully"));
  QCOMPARE(seen.informative, "Ok:      " + outputDir + QString::fromUtf8("/замер_ru.pdf\n\n") + "Ok:      " + outputDir +
                                 QString::fromUtf8("/замер_ru.txt"));
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(outputBytes.toStdString()))
    written.push_back(entry.path().filename());
  std::sort(written.begin(), written.end());
  // The files on disk carry the locale's bytes; sorting puts the PDF before the TXT, as in the
  // expected list.
  QCOMPARE(written, (std::vector<std::string>{QFile::encodeName(QString::fromUtf8("замер_ru.pdf")).toStdString(),
                                              QFile::encodeName(QString::fromUtf8("замер_ru.txt")).toStdString()}));
}

// With no descriptors to spare for PLplot while the chart is drawn, the save reports its PDF as
// failed and the window stays; its next save draws the chart again, in the same process. PLplot
// needs the spare descriptors only for its first chart in a process: the save runs in a fresh one.
void MainWindowTest::undrawableChartFailsThatSaveOnly() {
  const char* const freshMark = "QUORIX_WINDOW_TEST_FRESH";
  // Without the mark, this test reruns itself in a child process, where the save draws the first
  // chart of that process, and checks the child's exit status.
  if (!qEnvironmentVariableIsSet(freshMark)) {
    std::vector<std::string> environment{std::string(freshMark) + "=1"};
    for (const QString& variable : QProcess::systemEnvironment())
      environment.push_back(variable.toLocal8Bit().toStdString());
    const std::string self = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    // Its exit status counts its failures.
    QCOMPARE(fixture::wait_for_child(fixture::start_program({self, QTest::currentTestFunction()}, environment, {}, 300)),
             0);
    return;
  }
  // Only the child gets here; it runs one PDF job with the default ticks.
  const QString source = measurementFile("chart.rbf");
  QTemporaryDir out;
  MainWindow window;
  Ui_MainWindow& ui = showInEnglish(window, source, out.path());
  const QString report = out.filePath("chart_ru.pdf");

  // The descriptor limit is saved so that it can be restored.
  rlimit before;
  QCOMPARE(getrlimit(RLIMIT_NOFILE, &before), 0);
  // From the start of the report, once the support files are written, only two more
  // descriptors; all of them again as soon as the chart has failed. The save passes a log
  // level, so the progress signals are off; the log comes all the same.
  fixture::log_capture log;
  // The log callback limits descriptors when the report starts and lifts the limit once the chart
  // has failed, so only the chart drawing runs short.
  log.on_line = [&](const std::string& line) {
    if (line.find("Test report") != std::string::npos) fixture::limit_free_descriptors(2);
    if (line.find("Can't draw plot") != std::string::npos) setrlimit(RLIMIT_NOFILE, &before);
  };
  box_texts seen;
  const bool caught = saveAndCatch(ui, &seen);
  // Restored again whatever the log showed, in case the failure line never came, so later steps
  // and tests get every descriptor.
  setrlimit(RLIMIT_NOFILE, &before);
  // Cleared so that the second save runs without the limit.
  log.on_line = nullptr;
  QVERIFY(caught);
  QCOMPARE(seen.text, QString("Errors were detected when saving"));
  QCOMPARE(seen.informative, "Error:   " + report);
  QVERIFY(log.contains("ERROR common.cpp: No file descriptors left for PLplot"));
  QVERIFY(log.contains("ERROR common.cpp: Can't draw plot"));
  // The failed PDF leaves no file behind.
  QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
  // A failed chart must not close the window.
  QVERIFY(window.isVisible());

  // The same window and process draw the chart again; the result must be byte-identical to a
  // direct conversion of the same source in Russian.
  QVERIFY(saveAndCatch(ui, &seen));
  QCOMPARE(seen.text, QString("The report was saved successfully"));
  QTemporaryDir reference;
  fixture::conversion request;
  request.source = source.toStdString();
  request.pdf = reference.filePath("reference.pdf").toStdString();
  request.language = Russian;
  QCOMPARE(fixture::run_conversion(request).status, 0);
  QVERIFY(fixture::read_file(report.toStdString()) == fixture::read_file(request.pdf));
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");  // no display needed, also when run by hand
  // A log level on the command line, as a user may give one; the saves must pass it on.
  program_arguments arguments(argc, argv, {"-x", "5"});
  // The application is built from the extended arguments, but qExec is given the original ones, so
  // QtTest sees only the real command line, such as the test name passed to a child process.
  MApplication application(arguments.count(), arguments.vector());
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_mainwindow.moc"
