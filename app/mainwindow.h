// The main window: source file, output directory, formats and languages, Save.
#pragma once

#include <QMainWindow>
#include <QMap>
#include <QString>

class Ui_MainWindow;
class AboutApp;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

 private:
  void adjustLayouts();
  void initView();
  void applyStyleSheet();
  void retranslate();
  void connectSignals();

  QString chooseInputFile();
  QString chooseOutputDir();
  void setInputFile(const QString& path);
  void setOutputDir(const QString& path);
  QString inputFile() const;
  QString outputDir() const;
  QString baseName() const;

  void save();
  QString reportName(int language) const;
  QString outputFile(int format, int language) const;
  void showInputError(bool noSource, bool noOutputDir, bool noFormat, bool noLanguage);
  void showResult(const QMap<int, QMap<int, bool>>& jobs, const QMap<int, QMap<int, int>>& results);
  // A modal box with Qt's one OK button that shows all its texts as plain text.
  void showPlainBox(const QString& title, const QString& text, const QString& informative);

  Ui_MainWindow* ui = nullptr;
  AboutApp* about = nullptr;

  friend class MainWindowTest;
};
