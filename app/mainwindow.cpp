#include "mainwindow.h"

// Stand-in until the window lands.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {}
MainWindow::~MainWindow() = default;
