<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Format</name>
    <message>
        <source>PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TXT</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>EN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation>Английский</translation>
    </message>
    <message>
        <source>RU</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Русский</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>Vortan KVX: ⠀ Report generator</source>
        <translation>Генератор отчетов Вортан KVX</translation>
    </message>
    <message>
        <source>Browse ...</source>
        <translation>Обзор ...</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Choose path to measurement results file (*.rbf)</source>
        <translation>Выберите файл с результатами измерений (*.rbf)</translation>
    </message>
    <message>
        <source>Specify the report format</source>
        <translation>Укажите формат отчета</translation>
    </message>
    <message>
        <source>Specify the report language</source>
        <translation>Укажите язык отчета</translation>
    </message>
    <message>
        <source>Specify a directory where to save the report(s)</source>
        <translation>Укажите, где сохранить отчет</translation>
    </message>
    <message>
        <source>Find files</source>
        <translation>Поиск файлов</translation>
    </message>
    <message>
        <source>Find dirs</source>
        <translation>Поиск каталогов</translation>
    </message>
    <message>
        <source>Measurement files</source>
        <translation>Файлы измерений</translation>
    </message>
    <message>
        <source>Saving report</source>
        <translation>Сохранение отчета</translation>
    </message>
    <message>
        <source>Saving reports</source>
        <translation>Сохранение отчетов</translation>
    </message>
    <message>
        <source>The report was saved successfully</source>
        <translation>Отчет был успешно сохранен</translation>
    </message>
    <message>
        <source>The reports were saved successfully</source>
        <translation>Отчеты были успешно сохранены</translation>
    </message>
    <message>
        <source>Errors were detected when saving</source>
        <translation>При сохранении были обнаружены ошибки</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>About Report generator</source>
        <translation>О программе Генератор отчетов</translation>
    </message>
    <message>
        <source>User manual contains additional information</source>
        <translation>Руководство пользователя содержит дополнительную информацию.</translation>
    </message>
    <message>
        <source>Report generator. It is used to convert measurement data from a source binary file (*.rbf) to a report file in publicly available format.</source>
        <translation>Генератор отчетов. Он используется для преобразования данных измерений из исходного двоичного файла (*.rbf) в файл отчета в общедоступном формате.</translation>
    </message>
    <message>
        <source>Usage</source>
        <translation>Использование</translation>
    </message>
    <message>
        <source>Specification</source>
        <translation>Спецификация</translation>
    </message>
    <message>
        <source>Example</source>
        <translation>Пример</translation>
    </message>
    <message>
        <source>version</source>
        <translation>версия</translation>
    </message>
    <message>
        <source>Show help-message.</source>
        <translation>Вывести help-сообщение.</translation>
    </message>
    <message>
        <source>Get version.</source>
        <translation>Узнать версию.</translation>
    </message>
    <message>
        <source>Mandatory key to start as a console application.</source>
        <translation>Обязательный ключ для запуска в качестве консольного приложения.</translation>
    </message>
    <message>
        <source>Name of original binary file.</source>
        <translation>Имя исходного бинарного файла.</translation>
    </message>
    <message>
        <source>Name of output pdf file.</source>
        <translation>Имя выходного pdf файла.</translation>
    </message>
    <message>
        <source>Name of output txt file.</source>
        <translation>Имя выходного txt файла.</translation>
    </message>
    <message>
        <source>Output file language. Supported: en - English, ru - Russhian.</source>
        <translation>Язык выходного файла. Варианты: en - Английский, ru - Русский.</translation>
    </message>
    <message>
        <source>Convert to PDF format</source>
        <translation>Преобразовать в pdf формат</translation>
    </message>
    <message>
        <source>Convert to TXT format</source>
        <translation>Преобразовать в txt формат</translation>
    </message>
    <message>
        <source>Specify name of original binary file: -i *.rbf</source>
        <translation>Укажите имя исходного бинарного файла: -i *.rbf</translation>
    </message>
    <message>
        <source>Specify name of output file: {-t *.txt} or {-p *.pdf}</source>
        <translation>Укажите имя выходного файла: {-t *.txt} или {-p *.pdf}</translation>
    </message>
    <message>
        <source>Specify output file language {-l en} or {-l ru}</source>
        <translation>Укажите язык выходного файла {-l en} или {-l ru}</translation>
    </message>
    <message>
        <source>Errors were detected</source>
        <translation>Были обнаружены ошибки</translation>
    </message>
    <message>
        <source>?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
