#include "mainwindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>

#include "aboutapp.h"
#include "mapplication.h"
#include "report_command.h"
#include "texts.h"
#include "ui_mainwindow.h"

// Builds the window, hidden. The about window gets no parent so that it is a
// top-level window of its own; it stays hidden until the help button.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  ui = new Ui_MainWindow;
  about = new AboutApp(nullptr);
  ui->setupUi(this);
  adjustLayouts();
  initView();
  retranslate();
  connectSignals();
}

// The form's widgets go with the window; the parentless about window must be freed here.
MainWindow::~MainWindow() {
  delete ui;
  if (about != nullptr) {
    about->hide();
    delete about;
  }
}

// Wider spacing than the form's, and line edits as tall as the buttons beside them.
void MainWindow::adjustLayouts() {
  ui->lineEdit_from->setMinimumHeight(ui->pushButton_from->height() + 4);
  ui->verticalLayout_editFrom->setSpacing(10);
  ui->verticalLayout_buttonFrom->setSpacing(10);
  ui->horizontalLayout_from->setContentsMargins(0, 0, 0, 0);
  ui->horizontalLayout_from->setSpacing(20);
  ui->lineEdit_to->setMinimumHeight(ui->pushButton_to->height() + 4);
  ui->verticalLayout_editTo->setSpacing(10);
  ui->verticalLayout_buttonTo->setSpacing(10);
  ui->horizontalLayout_to->setContentsMargins(0, 0, 0, 0);
  ui->horizontalLayout_to->setSpacing(20);
  ui->verticalLayout_format->setSpacing(10);
  ui->horizontalLayout_format->setSpacing(10);
  ui->verticalLayout_lang->setSpacing(10);
  ui->horizontalLayout_lang->setSpacing(10);
}

// Icons, start ticks (one Russian PDF) and the focus on the source browse button.
void MainWindow::initView() {
  applyStyleSheet();
  setWindowIcon(QIcon(":/icons/icons-kvx.png"));
  setIconSize(QSize(48, 48));
  ui->toolButton_langRu->setIcon(QIcon(":/icons/icons-ru-80.png"));
  ui->toolButton_langRu->setIconSize(QSize(26, 26));
  ui->toolButton_langEn->setIcon(QIcon(":/icons/icons-en-80.png"));
  ui->toolButton_langEn->setIconSize(QSize(26, 26));
  // No suffix: the image reader finds the PNG by the formats it knows.
  ui->toolButton_help->setIcon(QIcon(":/icons/icons-quest2"));
  ui->toolButton_help->setIconSize(QSize(26, 26));
  ui->checkBox_formatPdf->setChecked(true);
  ui->checkBox_formatTxt->setChecked(false);
  ui->checkBox_langRu->setChecked(true);
  ui->checkBox_langEn->setChecked(false);
  ui->pushButton_from->setFocus(Qt::OtherFocusReason);
}

// Tool buttons draw their icons alone, without a frame.
void MainWindow::applyStyleSheet() {
  setStyleSheet("QToolButton {border: 0px solid #8f8f91;border-radius: 6px;}QToolButton:pressed {}");
}

// Every text in the current interface language; ticks, paths and icons stay.
void MainWindow::retranslate() {
  setWindowTitle(Report::windowTitle());
  ui->label_from->setText(Report::choosePath());
  ui->pushButton_from->setText(Report::browse());
  ui->label_format->setText(Report::specifyFormat());
  ui->checkBox_formatPdf->setText(Format::pdf());
  ui->checkBox_formatTxt->setText(Format::txt());
  ui->label_lang->setText(Report::specifyLanguage());
  ui->checkBox_langRu->setText(Language::russian());
  ui->checkBox_langEn->setText(Language::english());
  ui->label_to->setText(Report::specifyOutputDir());
  ui->pushButton_to->setText(Report::browse());
  ui->pushButton_save->setText(Report::save());
}

// All queued, so a click is handled once control is back in the event loop
// and a language switch is finished before the texts are fetched again.
void MainWindow::connectSignals() {
  if (MApplication* application = MApplication::instance()) {
    connect(application, &MApplication::translationChanged, this, [this](int) { retranslate(); },
            Qt::QueuedConnection);
  }
  connect(ui->toolButton_langRu, &QAbstractButton::clicked, this,
          [](bool) {
            if (MApplication* application = MApplication::instance()) application->setLanguage(Russian);
          },
          Qt::QueuedConnection);
  connect(ui->toolButton_langEn, &QAbstractButton::clicked, this,
          [](bool) {
            if (MApplication* application = MApplication::instance()) application->setLanguage(English);
          },
          Qt::QueuedConnection);
  connect(ui->toolButton_help, &QAbstractButton::clicked, this, [this](bool) { about->show(); },
          Qt::QueuedConnection);
  connect(ui->pushButton_from, &QAbstractButton::clicked, this, [this](bool) { setInputFile(chooseInputFile()); },
          Qt::QueuedConnection);
  connect(ui->pushButton_to, &QAbstractButton::clicked, this, [this](bool) { setOutputDir(chooseOutputDir()); },
          Qt::QueuedConnection);
  connect(ui->pushButton_save, &QAbstractButton::clicked, this, [this](bool) { save(); }, Qt::QueuedConnection);
}

// A modal dialog for one existing measurement file, opened in the current
// directory; a null string when cancelled.
QString MainWindow::chooseInputFile() {
  QFileDialog dialog(this, QString(), QString(), QString());
  dialog.setWindowTitle(Report::findFiles());
  dialog.setDirectory(QDir::currentPath());
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(Report::measurementFiles() + " (*.rbf)");
  dialog.setViewMode(QFileDialog::List);
  QStringList files;
  if (dialog.exec() != 0) files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

// A modal dialog for one directory, opened in the current directory; a null
// string when cancelled. Directory mode showing directories only is what the
// deprecated DirectoryOnly mode stands for.
QString MainWindow::chooseOutputDir() {
  QFileDialog dialog(this, QString(), QString(), QString());
  dialog.setWindowTitle(Report::findDirs());
  dialog.setDirectory(QDir::currentPath());
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setViewMode(QFileDialog::List);
  QStringList files;
  if (dialog.exec() != 0) files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

// Shows the path with native separators; a null path empties the field.
void MainWindow::setInputFile(const QString& path) { ui->lineEdit_from->setText(QDir::toNativeSeparators(path)); }

void MainWindow::setOutputDir(const QString& path) { ui->lineEdit_to->setText(QDir::toNativeSeparators(path)); }

// The field's text with "/" separators, untrimmed and unchecked.
QString MainWindow::inputFile() const { return QDir::fromNativeSeparators(ui->lineEdit_from->text()); }

QString MainWindow::outputDir() const { return QDir::fromNativeSeparators(ui->lineEdit_to->text()); }

// The source file's name up to its first dot; the file need not exist.
QString MainWindow::baseName() const { return QFileInfo(inputFile()).baseName(); }

// The report's name without extension: base name and "_en" or "_ru"; null for other languages.
QString MainWindow::reportName(int language) const {
  switch (language) {
    case English:
      return baseName() + "_en";
    case Russian:
      return baseName() + "_ru";
    default:
      return QString();
  }
}

// Output directory, "/", report name and extension; null for an unknown format or language.
QString MainWindow::outputFile(int format, int language) const {
  const QString name = reportName(language);
  if (name.isEmpty()) return QString();
  switch (format) {
    case Pdf:
      return outputDir() + "/" + name + "." + "pdf";
    case Txt:
      return outputDir() + "/" + name + "." + "txt";
    default:
      return QString();
  }
}

// Checks the form, runs one conversion per ticked format and language, one
// after another, and shows their results in one box.
void MainWindow::save() {
  Report::Command* command = Report::Command::instance();
  if (command == nullptr) return;
  const bool pdf = ui->checkBox_formatPdf->isChecked();
  const bool txt = ui->checkBox_formatTxt->isChecked();
  const bool english = ui->checkBox_langEn->isChecked();
  const bool russian = ui->checkBox_langRu->isChecked();
  const bool noSource = ui->lineEdit_from->text().isEmpty();
  const bool noOutputDir = ui->lineEdit_to->text().isEmpty();
  const bool noFormat = !pdf && !txt;
  const bool noLanguage = !english && !russian;
  if (noSource || noOutputDir || noFormat || noLanguage) {
    showInputError(noSource, noOutputDir, noFormat, noLanguage);
    return;
  }

  QMap<int, QMap<int, bool>> jobs;
  jobs[Pdf][English] = pdf && english;
  jobs[Pdf][Russian] = pdf && russian;
  jobs[Txt][English] = txt && english;
  jobs[Txt][Russian] = txt && russian;

  MApplication* application = MApplication::instance();
  const int logLevel = application != nullptr ? application->logLevel() : -1;
  const QByteArray workDir = MApplication::programDirectoryBytes();
  QMap<int, QMap<int, int>> results;
  for (auto format = jobs.cbegin(); format != jobs.cend(); ++format) {
    for (auto language = format.value().cbegin(); language != format.value().cend(); ++language) {
      if (!language.value()) continue;
      const QByteArray output = QFile::encodeName(outputFile(format.key(), language.key()));
      const QByteArray source = QFile::encodeName(inputFile());
      const int code = command->convert(workDir, source, output, format.key(), language.key(), logLevel);
      if (code != ConvertOk) results[format.key()][language.key()] = code;
    }
  }
  showResult(jobs, results);
}

// Names the first missing item, in the order source, directory, format, language.
void MainWindow::showInputError(bool noSource, bool noOutputDir, bool noFormat, bool noLanguage) {
  QString message;
  if (noSource)
    message = Report::choosePath();
  else if (noOutputDir)
    message = Report::specifyOutputDir();
  else if (noFormat)
    message = Report::specifyFormat();
  else if (noLanguage)
    message = Report::specifyLanguage();
  else
    return;
  showPlainBox(Report::savingReport(), Report::errorsWhenSaving(), message);
}

// One line per wanted job, in job order; the prefixes are padded so that the
// paths line up with the English words.
void MainWindow::showResult(const QMap<int, QMap<int, bool>>& jobs, const QMap<int, QMap<int, int>>& results) {
  QString lines;
  int jobCount = 0;
  int failureCount = 0;
  for (auto format = jobs.cbegin(); format != jobs.cend(); ++format) {
    for (auto language = format.value().cbegin(); language != format.value().cend(); ++language) {
      if (!language.value()) continue;
      const bool failed = results.value(format.key()).contains(language.key());
      if (failed) ++failureCount;
      ++jobCount;
      if (jobCount > 1) lines += "\n\n";
      const QString path = outputFile(format.key(), language.key());
      lines += failed ? Report::error() + ":   " + path : Report::ok() + ":      " + path;
    }
  }
  const QString title = jobCount > 1 ? Report::savingReports() : Report::savingReport();
  QString text;
  if (failureCount > 0)
    text = Report::errorsWhenSaving();
  else
    text = jobCount > 1 ? Report::reportsSaved() : Report::reportSaved();
  showPlainBox(title, text, lines);
}

// Paths are shown as typed: a directory named "<i>x" must not turn into markup, and
// the job lines keep their breaks, blank lines and padding.
void MainWindow::showPlainBox(const QString& title, const QString& text, const QString& informative) {
  QMessageBox box(this);
  box.setTextFormat(Qt::PlainText);
  box.setInformativeText(informative);
  // QMessageBox has no format setting for its informative text; that label is one of its own.
  for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  box.setWindowTitle(title);
  box.setText(text);
  box.exec();
}
