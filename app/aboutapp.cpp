#include "aboutapp.h"

// Stand-in until the window lands.
AboutApp::AboutApp(QWidget* parent) : QWidget(parent) {}
AboutApp::~AboutApp() = default;
