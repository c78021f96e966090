// The about window: application name with the engine version, description, manual hint.
#pragma once

#include <QWidget>

class Ui_AboutApp;

class AboutApp : public QWidget {
  Q_OBJECT

 public:
  explicit AboutApp(QWidget* parent = nullptr);
  ~AboutApp() override;

 private:
  void retranslate();
  void adjustIcon();
  void applyStyleSheet();
  void connectTranslation();
  void onTranslationChanged();

  Ui_AboutApp* ui = nullptr;

  friend class AboutAppTest;
};
