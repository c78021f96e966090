// The main window's form: the widget tree, its object names, fixed sizes and
// placeholder texts. It owns nothing; every object belongs to the window
// through Qt's parent-child tree. The real texts and behaviour come from MainWindow.
#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

// setupUi must run before retranslateUi or before any field is read, since no pointer has a value
// before it. The central grid has two columns and six rows; rows 0, 1 and 4 span both columns,
// while in rows 2, 3 and 5 column 1 holds only spacers.
struct Ui_MainWindow {
  QWidget* centralWidget;
  QGridLayout* gridLayout;
  QHBoxLayout* horizontalLayout_icons;
  QSpacerItem* horizontalSpacer_icons;
  QToolButton* toolButton_langEn;
  QToolButton* toolButton_langRu;
  QSpacerItem* horizontalSpacer_help;
  QToolButton* toolButton_help;
  QHBoxLayout* horizontalLayout_from;
  QVBoxLayout* verticalLayout_editFrom;
  QSpacerItem* verticalSpacer_editFrom;
  QLabel* label_from;
  QLineEdit* lineEdit_from;
  QVBoxLayout* verticalLayout_buttonFrom;
  QSpacerItem* verticalSpacer_buttonFrom;
  QPushButton* pushButton_from;
  QVBoxLayout* verticalLayout_format;
  QSpacerItem* verticalSpacer_format;
  QLabel* label_format;
  QHBoxLayout* horizontalLayout_format;
  QSpacerItem* horizontalSpacer_formatLeft;
  QCheckBox* checkBox_formatPdf;
  QSpacerItem* horizontalSpacer_formatMiddle;
  QCheckBox* checkBox_formatTxt;
  QSpacerItem* horizontalSpacer_formatRight;
  QSpacerItem* verticalSpacer_options;
  QVBoxLayout* verticalLayout_lang;
  QSpacerItem* verticalSpacer_lang;
  QLabel* label_lang;
  QHBoxLayout* horizontalLayout_lang;
  QSpacerItem* horizontalSpacer_langLeft;
  QCheckBox* checkBox_langRu;
  QSpacerItem* horizontalSpacer_langMiddle;
  QCheckBox* checkBox_langEn;
  QSpacerItem* horizontalSpacer_langRight;
  QHBoxLayout* horizontalLayout_to;
  QVBoxLayout* verticalLayout_editTo;
  QSpacerItem* verticalSpacer_editTo;
  QLabel* label_to;
  QLineEdit* lineEdit_to;
  QVBoxLayout* verticalLayout_buttonTo;
  QSpacerItem* verticalSpacer_buttonTo;
  QPushButton* pushButton_to;
  QHBoxLayout* horizontalLayout_save;
  QSpacerItem* horizontalSpacer_saveLeft;
  QVBoxLayout* verticalLayout_buttonSave;
  QSpacerItem* verticalSpacer_buttonSave;
  QPushButton* pushButton_save;
  QSpacerItem* horizontalSpacer_saveRight;
  QSpacerItem* verticalSpacer_save;
  QMenuBar* menuBar;
  QToolBar* mainToolBar;
  QStatusBar* statusBar;

  // Builds the form inside the window and fills every field. The order in
  // which the widgets are made is their keyboard focus order.
  void setupUi(QMainWindow* MainWindow) {
    // Keeps a name the caller set; only an unnamed window becomes "MainWindow".
    if (MainWindow->objectName().isEmpty()) MainWindow->setObjectName(QString::fromUtf8("MainWindow"));
    // Starting size only; its width of 665 is the same as the menu bar's width set below.
    MainWindow->resize(665, 574);
    // Each widget of rows 0 to 5 takes centralWidget as its parent, so all of them are destroyed
    // along with it.
    centralWidget = new QWidget(MainWindow);
    centralWidget->setObjectName(QString::fromUtf8("centralWidget"));
    gridLayout = new QGridLayout(centralWidget);
    gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
    // Each nested layout below also sets spacing 6, so the gaps are equal in every row; the
    // margins are 11 px on all four sides.
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);

    // Row 0: the flags and the help button, pushed to the right.
    horizontalLayout_icons = new QHBoxLayout();
    horizontalLayout_icons->setObjectName(QString::fromUtf8("horizontalLayout_icons"));
    horizontalLayout_icons->setSpacing(6);
    // This expanding spacer comes first in the row, so it takes the free width and pushes the
    // language and help buttons to the right edge.
    horizontalSpacer_icons = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_icons->addItem(horizontalSpacer_icons);
    // retranslateUi gives none of the three tool buttons a text.
    toolButton_langEn = new QToolButton(centralWidget);
    toolButton_langEn->setObjectName(QString::fromUtf8("toolButton_langEn"));
    horizontalLayout_icons->addWidget(toolButton_langEn);
    toolButton_langRu = new QToolButton(centralWidget);
    toolButton_langRu->setObjectName(QString::fromUtf8("toolButton_langRu"));
    // false is already QToolButton's default, so this button behaves like toolButton_langEn, which
    // leaves the setting alone.
    toolButton_langRu->setCheckable(false);
    horizontalLayout_icons->addWidget(toolButton_langRu);
    // A fixed 3 px gap between the language buttons and the help button.
    horizontalSpacer_help = new QSpacerItem(3, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    horizontalLayout_icons->addItem(horizontalSpacer_help);
    toolButton_help = new QToolButton(centralWidget);
    toolButton_help->setObjectName(QString::fromUtf8("toolButton_help"));
    horizontalLayout_icons->addWidget(toolButton_help);
    // Spans both grid columns, as rows 1 and 4 do.
    gridLayout->addLayout(horizontalLayout_icons, 0, 0, 1, 2);

    // Row 1: the source file.
    horizontalLayout_from = new QHBoxLayout();
    horizontalLayout_from->setObjectName(QString::fromUtf8("horizontalLayout_from"));
    horizontalLayout_from->setSpacing(6);
    horizontalLayout_from->setSizeConstraint(QLayout::SetDefaultConstraint);
    verticalLayout_editFrom = new QVBoxLayout();
    verticalLayout_editFrom->setObjectName(QString::fromUtf8("verticalLayout_editFrom"));
    verticalLayout_editFrom->setSpacing(6);
    // Expanding spacers above the label here and above the button next to it push both columns'
    // contents down, so the button lines up with the line edit rather than the label.
    verticalSpacer_editFrom = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_editFrom->addItem(verticalSpacer_editFrom);
    label_from = new QLabel(centralWidget);
    label_from->setObjectName(QString::fromUtf8("label_from"));
    // Each row label is centred, as the format, language and output labels are too.
    label_from->setAlignment(Qt::AlignCenter);
    verticalLayout_editFrom->addWidget(label_from);
    lineEdit_from = new QLineEdit(centralWidget);
    lineEdit_from->setObjectName(QString::fromUtf8("lineEdit_from"));
    verticalLayout_editFrom->addWidget(lineEdit_from);
    horizontalLayout_from->addLayout(verticalLayout_editFrom);
    verticalLayout_buttonFrom = new QVBoxLayout();
    verticalLayout_buttonFrom->setObjectName(QString::fromUtf8("verticalLayout_buttonFrom"));
    verticalLayout_buttonFrom->setSpacing(6);
    verticalSpacer_buttonFrom = new QSpacerItem(20, 17, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_buttonFrom->addItem(verticalSpacer_buttonFrom);
    pushButton_from = new QPushButton(centralWidget);
    pushButton_from->setObjectName(QString::fromUtf8("pushButton_from"));
    verticalLayout_buttonFrom->addWidget(pushButton_from);
    horizontalLayout_from->addLayout(verticalLayout_buttonFrom);
    // Spanning both columns gives the source path field the full width of the window.
    gridLayout->addLayout(horizontalLayout_from, 1, 0, 1, 2);

    // Row 2: the report formats.
    verticalLayout_format = new QVBoxLayout();
    verticalLayout_format->setObjectName(QString::fromUtf8("verticalLayout_format"));
    verticalLayout_format->setSpacing(6);
    verticalSpacer_format = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_format->addItem(verticalSpacer_format);
    label_format = new QLabel(centralWidget);
    label_format->setObjectName(QString::fromUtf8("label_format"));
    label_format->setAlignment(Qt::AlignCenter);
    verticalLayout_format->addWidget(label_format);
    // The check boxes sit in a row nested under the label, inside the vertical block of row 2.
    horizontalLayout_format = new QHBoxLayout();
    horizontalLayout_format->setObjectName(QString::fromUtf8("horizontalLayout_format"));
    horizontalLayout_format->setSpacing(6);
    horizontalSpacer_formatLeft = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_format->addItem(horizontalSpacer_formatLeft);
    // RightToLeft puts the box indicator on the right of its text.
    checkBox_formatPdf = new QCheckBox(centralWidget);
    checkBox_formatPdf->setObjectName(QString::fromUtf8("checkBox_formatPdf"));
    checkBox_formatPdf->setLayoutDirection(Qt::RightToLeft);
    horizontalLayout_format->addWidget(checkBox_formatPdf);
    horizontalSpacer_formatMiddle = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_format->addItem(horizontalSpacer_formatMiddle);
    checkBox_formatTxt = new QCheckBox(centralWidget);
    checkBox_formatTxt->setObjectName(QString::fromUtf8("checkBox_formatTxt"));
    checkBox_formatTxt->setLayoutDirection(Qt::RightToLeft);
    horizontalLayout_format->addWidget(checkBox_formatTxt);
    horizontalSpacer_formatRight = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_format->addItem(horizontalSpacer_formatRight);
    // Stretch factors 5, 1, 1, 1, 5 for left spacer, PDF box, middle spacer, TXT box and right
    // spacer share spare width in about those proportions: with 130 px spare, roughly 50 px goes
    // to each outer spacer and 10 px to each of the other three, which keeps the boxes near the
    // centre.
    horizontalLayout_format->setStretch(0, 5);
    horizontalLayout_format->setStretch(1, 1);
    horizontalLayout_format->setStretch(2, 1);
    horizontalLayout_format->setStretch(3, 1);
    horizontalLayout_format->setStretch(4, 5);
    verticalLayout_format->addLayout(horizontalLayout_format);
    gridLayout->addLayout(verticalLayout_format, 2, 0, 1, 1);
    // Spans rows 2 and 3 of column 1, and its width of 68, the same as verticalSpacer_save's,
    // holds column 1 open so that the format and language blocks in column 0 keep off the right
    // edge.
    verticalSpacer_options = new QSpacerItem(68, 180, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer_options, 2, 1, 2, 1);

    // Row 3: the report languages; Russian comes first here.
    verticalLayout_lang = new QVBoxLayout();
    verticalLayout_lang->setObjectName(QString::fromUtf8("verticalLayout_lang"));
    verticalLayout_lang->setSpacing(6);
    verticalSpacer_lang = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_lang->addItem(verticalSpacer_lang);
    label_lang = new QLabel(centralWidget);
    label_lang->setObjectName(QString::fromUtf8("label_lang"));
    label_lang->setAlignment(Qt::AlignCenter);
    verticalLayout_lang->addWidget(label_lang);
    horizontalLayout_lang = new QHBoxLayout();
    horizontalLayout_lang->setObjectName(QString::fromUtf8("horizontalLayout_lang"));
    horizontalLayout_lang->setSpacing(6);
    horizontalSpacer_langLeft = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_lang->addItem(horizontalSpacer_langLeft);
    // Built the same way as the format row: right-to-left boxes between three expanding spacers.
    checkBox_langRu = new QCheckBox(centralWidget);
    checkBox_langRu->setObjectName(QString::fromUtf8("checkBox_langRu"));
    checkBox_langRu->setLayoutDirection(Qt::RightToLeft);
    horizontalLayout_lang->addWidget(checkBox_langRu);
    horizontalSpacer_langMiddle = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_lang->addItem(horizontalSpacer_langMiddle);
    checkBox_langEn = new QCheckBox(centralWidget);
    checkBox_langEn->setObjectName(QString::fromUtf8("checkBox_langEn"));
    checkBox_langEn->setLayoutDirection(Qt::RightToLeft);
    horizontalLayout_lang->addWidget(checkBox_langEn);
    horizontalSpacer_langRight = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_lang->addItem(horizontalSpacer_langRight);
    // The same 5:1:1:1:5 split as the format row, so both rows spread their boxes the same way.
    horizontalLayout_lang->setStretch(0, 5);
    horizontalLayout_lang->setStretch(1, 1);
    horizontalLayout_lang->setStretch(2, 1);
    horizontalLayout_lang->setStretch(3, 1);
    horizontalLayout_lang->setStretch(4, 5);
    verticalLayout_lang->addLayout(horizontalLayout_lang);
    gridLayout->addLayout(verticalLayout_lang, 3, 0, 1, 1);

    // Row 4: the output directory.
    horizontalLayout_to = new QHBoxLayout();
    horizontalLayout_to->setObjectName(QString::fromUtf8("horizontalLayout_to"));
    horizontalLayout_to->setSpacing(6);
    verticalLayout_editTo = new QVBoxLayout();
    verticalLayout_editTo->setObjectName(QString::fromUtf8("verticalLayout_editTo"));
    verticalLayout_editTo->setSpacing(6);
    verticalSpacer_editTo = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_editTo->addItem(verticalSpacer_editTo);
    label_to = new QLabel(centralWidget);
    label_to->setObjectName(QString::fromUtf8("label_to"));
    label_to->setAlignment(Qt::AlignCenter);
    verticalLayout_editTo->addWidget(label_to);
    lineEdit_to = new QLineEdit(centralWidget);
    lineEdit_to->setObjectName(QString::fromUtf8("lineEdit_to"));
    verticalLayout_editTo->addWidget(lineEdit_to);
    horizontalLayout_to->addLayout(verticalLayout_editTo);
    verticalLayout_buttonTo = new QVBoxLayout();
    verticalLayout_buttonTo->setObjectName(QString::fromUtf8("verticalLayout_buttonTo"));
    verticalLayout_buttonTo->setSpacing(6);
    // The same 17 px expanding spacer as in row 1, keeping the button level with the line edit.
    verticalSpacer_buttonTo = new QSpacerItem(20, 17, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_buttonTo->addItem(verticalSpacer_buttonTo);
    pushButton_to = new QPushButton(centralWidget);
    pushButton_to->setObjectName(QString::fromUtf8("pushButton_to"));
    verticalLayout_buttonTo->addWidget(pushButton_to);
    horizontalLayout_to->addLayout(verticalLayout_buttonTo);
    gridLayout->addLayout(horizontalLayout_to, 4, 0, 1, 2);

    // Row 5: the save button, centred.
    horizontalLayout_save = new QHBoxLayout();
    horizontalLayout_save->setObjectName(QString::fromUtf8("horizontalLayout_save"));
    horizontalLayout_save->setSpacing(6);
    horizontalSpacer_saveLeft = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_save->addItem(horizontalSpacer_saveLeft);
    // The button gets a vertical layout of its own so that a spacer can sit above it.
    verticalLayout_buttonSave = new QVBoxLayout();
    verticalLayout_buttonSave->setObjectName(QString::fromUtf8("verticalLayout_buttonSave"));
    verticalLayout_buttonSave->setSpacing(6);
    // A fixed 5 px gap above the save button, unlike the expanding spacers of the other rows.
    verticalSpacer_buttonSave = new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed);
    verticalLayout_buttonSave->addItem(verticalSpacer_buttonSave);
    pushButton_save = new QPushButton(centralWidget);
    pushButton_save->setObjectName(QString::fromUtf8("pushButton_save"));
    verticalLayout_buttonSave->addWidget(pushButton_save);
    horizontalLayout_save->addLayout(verticalLayout_buttonSave);
    horizontalSpacer_saveRight = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_save->addItem(horizontalSpacer_saveRight);
    // Only column 0: the button is centred within that column, not across the whole window, while
    // column 1 of this row gets the spacer below.
    gridLayout->addLayout(horizontalLayout_save, 5, 0, 1, 1);
    // 68 wide like verticalSpacer_options, so column 1 keeps one width from row 2 down to row 5.
    verticalSpacer_save = new QSpacerItem(68, 51, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer_save, 5, 1, 1, 1);

    // Installs centralWidget as the window's content area, under the menu bar, toolbar and status
    // bar that follow.
    MainWindow->setCentralWidget(centralWidget);
    menuBar = new QMenuBar(MainWindow);
    menuBar->setObjectName(QString::fromUtf8("menuBar"));
    // The window's own layout places the menu bar, so this geometry is only its starting value.
    menuBar->setGeometry(QRect(0, 0, 665, 30));
    MainWindow->setMenuBar(menuBar);
    // The toolbar and the status bar get no content here.
    mainToolBar = new QToolBar(MainWindow);
    mainToolBar->setObjectName(QString::fromUtf8("mainToolBar"));
    MainWindow->addToolBar(Qt::TopToolBarArea, mainToolBar);
    statusBar = new QStatusBar(MainWindow);
    statusBar->setObjectName(QString::fromUtf8("statusBar"));
    MainWindow->setStatusBar(statusBar);

    // The placeholders go in before slots are connected; connectSlotsByName then links the
    // window's slots named on_<objectName>_<signal> to the children named above.
    retranslateUi(MainWindow);
    QMetaObject::connectSlotsByName(MainWindow);
  }

  // Placeholder texts only; MainWindow replaces every one with its real text.
  void retranslateUi(QMainWindow* MainWindow) {
    // Context "MainWindow", apart from the "Report" context that the real texts in texts.cpp use.
    MainWindow->setWindowTitle(QCoreApplication::translate("MainWindow", "MainWindow", nullptr));
    label_from->setText(QCoreApplication::translate("MainWindow", "TextLabel", nullptr));
    pushButton_from->setText(QCoreApplication::translate("MainWindow", "Button", nullptr));
    label_format->setText(QCoreApplication::translate("MainWindow", "TextLabel", nullptr));
    checkBox_formatPdf->setText(QCoreApplication::translate("MainWindow", "CheckBox", nullptr));
    checkBox_formatTxt->setText(QCoreApplication::translate("MainWindow", "CheckBox", nullptr));
    label_lang->setText(QCoreApplication::translate("MainWindow", "TextLabel", nullptr));
    checkBox_langRu->setText(QCoreApplication::translate("MainWindow", "CheckBox", nullptr));
    checkBox_langEn->setText(QCoreApplication::translate("MainWindow", "CheckBox", nullptr));
    label_to->setText(QCoreApplication::translate("MainWindow", "TextLabel", nullptr));
    pushButton_to->setText(QCoreApplication::translate("MainWindow", "Button", nullptr));
    pushButton_save->setText(QCoreApplication::translate("MainWindow", "PushButton", nullptr));
  }
};
