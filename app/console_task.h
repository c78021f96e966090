// One console action per run: version, help, a validation message or one conversion.
#pragma once

#include <QObject>

class ConsoleTask : public QObject {
  Q_OBJECT

 public:
  explicit ConsoleTask(QObject* parent = nullptr);
  ~ConsoleTask() override;

 public slots:
  void perform();

 signals:
  void finished();

 private:
  void printHelp();
  void printVersion();
};
