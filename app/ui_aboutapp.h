// The about window's form: an icon column, a text column and a right margin.
// It owns nothing; every object belongs to the window through Qt's
// parent-child tree. The real texts come from AboutApp.
#pragma once

#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QWidget>

// setupUi has to run before retranslateUi or before any field is read, because the pointers start
// without values; after it, each points into the tree that setupUi built under the window.
struct Ui_AboutApp {
  QGridLayout* gridLayout_2;
  QWidget* widget_icon;
  QGridLayout* gridLayout;
  QSpacerItem* verticalSpacer_iconTop;
  QToolButton* toolButton_bigIcon;
  QSpacerItem* verticalSpacer_iconBottom;
  QSpacerItem* horizontalSpacer_right;
  QWidget* widget;
  QGridLayout* gridLayout_3;
  QSpacerItem* verticalSpacer_textBottom;
  QSpacerItem* verticalSpacer_afterAppName;
  QLabel* label_userManual;
  QSpacerItem* verticalSpacer_textTop;
  QLabel* label_appName;
  QLabel* label_appInfo;
  QSpacerItem* verticalSpacer_afterAppInfo;

  // Builds the form inside the window and fills every field.
  void setupUi(QWidget* AboutApp) {
    // A name the caller already gave is kept; only an unnamed window gets "AboutApp".
    if (AboutApp->objectName().isEmpty()) AboutApp->setObjectName(QString::fromUtf8("AboutApp"));
    AboutApp->resize(447, 261);
    gridLayout_2 = new QGridLayout(AboutApp);
    gridLayout_2->setObjectName(QString::fromUtf8("gridLayout_2"));

    // Left column: the big-icon button between two spacers.
    widget_icon = new QWidget(AboutApp);
    widget_icon->setObjectName(QString::fromUtf8("widget_icon"));
    // Fixed horizontally, so the icon column keeps its size-hint width and the text column takes
    // any spare width; the height-for-width flag is copied from the widget's own policy.
    QSizePolicy iconPolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    iconPolicy.setHorizontalStretch(0);
    iconPolicy.setVerticalStretch(0);
    iconPolicy.setHeightForWidth(widget_icon->sizePolicy().hasHeightForWidth());
    widget_icon->setSizePolicy(iconPolicy);
    gridLayout = new QGridLayout(widget_icon);
    gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
    // A fixed 30 px gap above the icon, while the expanding spacer below it takes any extra
    // height, so the icon stays near the top.
    verticalSpacer_iconTop = new QSpacerItem(20, 30, QSizePolicy::Minimum, QSizePolicy::Fixed);
    gridLayout->addItem(verticalSpacer_iconTop, 0, 0, 1, 1);
    toolButton_bigIcon = new QToolButton(widget_icon);
    toolButton_bigIcon->setObjectName(QString::fromUtf8("toolButton_bigIcon"));
    // With NoFocus the button takes focus neither by Tab nor by click.
    toolButton_bigIcon->setFocusPolicy(Qt::NoFocus);
    gridLayout->addWidget(toolButton_bigIcon, 1, 0, 1, 1);
    verticalSpacer_iconBottom = new QSpacerItem(20, 194, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer_iconBottom, 2, 0, 1, 1);
    gridLayout_2->addWidget(widget_icon, 0, 0, 1, 1);
    // Column 2 of the outer grid is a fixed 30 px right margin; the text widget goes into column 1
    // further down.
    horizontalSpacer_right = new QSpacerItem(30, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    gridLayout_2->addItem(horizontalSpacer_right, 0, 2, 1, 1);

    // Middle column: name and version, description, manual hint.
    widget = new QWidget(AboutApp);
    widget->setObjectName(QString::fromUtf8("widget"));
    gridLayout_3 = new QGridLayout(widget);
    gridLayout_3->setObjectName(QString::fromUtf8("gridLayout_3"));
    // Items go in out of row order and the row argument decides placement, giving from the top:
    // spacer 0, name 1, spacer 2, info 3, spacer 4, manual hint 5 and this expanding spacer 6,
    // which pushes the texts up.
    verticalSpacer_textBottom = new QSpacerItem(20, 129, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout_3->addItem(verticalSpacer_textBottom, 6, 0, 1, 1);
    verticalSpacer_afterAppName = new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed);
    gridLayout_3->addItem(verticalSpacer_afterAppName, 2, 0, 1, 1);
    label_userManual = new QLabel(widget);
    label_userManual->setObjectName(QString::fromUtf8("label_userManual"));
    label_userManual->setWordWrap(true);
    gridLayout_3->addWidget(label_userManual, 5, 0, 1, 1);
    verticalSpacer_textTop = new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed);
    gridLayout_3->addItem(verticalSpacer_textTop, 0, 0, 1, 1);
    label_appName = new QLabel(widget);
    label_appName->setObjectName(QString::fromUtf8("label_appName"));
    QFont nameFont;
    // Only the name label gets a font of its own, 13-point bold, and it is centred.
    nameFont.setPointSize(13);
    nameFont.setBold(true);
    nameFont.setWeight(75);
    label_appName->setFont(nameFont);
    label_appName->setAlignment(Qt::AlignCenter);
    gridLayout_3->addWidget(label_appName, 1, 0, 1, 1);
    label_appInfo = new QLabel(widget);
    label_appInfo->setObjectName(QString::fromUtf8("label_appInfo"));
    label_appInfo->setWordWrap(true);
    gridLayout_3->addWidget(label_appInfo, 3, 0, 1, 1);
    verticalSpacer_afterAppInfo = new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed);
    gridLayout_3->addItem(verticalSpacer_afterAppInfo, 4, 0, 1, 1);
    gridLayout_2->addWidget(widget, 0, 1, 1, 1);

    retranslateUi(AboutApp);
    // Connects slots of the window named on_<objectName>_<signal> to the matching children, which
    // is why each widget and layout here gets an object name.
    QMetaObject::connectSlotsByName(AboutApp);
  }

  // Placeholder texts only; AboutApp replaces all four with its real texts.
  void retranslateUi(QWidget* AboutApp) {
    // All four texts sit in the "AboutApp" context, apart from the shell's "Report" texts.
    AboutApp->setWindowTitle(QCoreApplication::translate("AboutApp", "Form", nullptr));
    label_userManual->setText(QCoreApplication::translate("AboutApp", "TextLabel", nullptr));
    label_appName->setText(QCoreApplication::translate("AboutApp", "TextLabel", nullptr));
    label_appInfo->setText(QCoreApplication::translate("AboutApp", "TextLabel", nullptr));
  }
};
