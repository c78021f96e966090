#include "aboutapp.h"

#include "mapplication.h"
#include "report_command.h"
#include "texts.h"
#include "ui_aboutapp.h"

// Builds the window, hidden, above other windows and not modal.
AboutApp::AboutApp(QWidget* parent) : QWidget(parent) {
  ui = new Ui_AboutApp;
  ui->setupUi(this);
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  adjustIcon();
  retranslate();
  connectTranslation();
}

AboutApp::~AboutApp() { delete ui; }

// Sizes the big-icon button from the top spacer. Before the first layout the
// spacer has no geometry, so the size is invalid and the style's default holds.
void AboutApp::adjustIcon() {
  applyStyleSheet();
  const int side = ui->verticalSpacer_iconTop->geometry().width() - 4;
  ui->toolButton_bigIcon->setIconSize(QSize(side, side));
}

// Tool buttons without a border, as in the main window.
void AboutApp::applyStyleSheet() {
  setStyleSheet("QToolButton {border: 0px solid #8f8f91;border-radius: 6px;}QToolButton:pressed {}");
}

// Title and labels in the current interface language; the engine version is asked for anew.
void AboutApp::retranslate() {
  setWindowTitle(Report::aboutTitle());
  QString version;
  MApplication* application = MApplication::instance();
  if (application == nullptr || application->engineVersion(&version) != ConvertOk) version = QString("");
  ui->label_appName->setText(QString("%1 %2").arg(QCoreApplication::applicationName(), version));
  ui->label_appInfo->setText(Report::description());
  ui->label_userManual->setText(Report::userManual());
}

// Queued, so the texts are fetched after the new translator is installed.
void AboutApp::connectTranslation() {
  MApplication* application = MApplication::instance();
  if (application == nullptr) return;
  connect(application, &MApplication::translationChanged, this, [this](int) { onTranslationChanged(); },
          Qt::QueuedConnection);
}

void AboutApp::onTranslationChanged() { retranslate(); }
