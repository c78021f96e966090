/*
 * Holds every report word in English and Russian and maps the coded values of the service test
 * section onto those words. Callers pass an entry number or a code along with a language byte.
 * report_text checks the entry number and coded_text checks the code against its table's length.
 * Any number outside a table therefore gives "?" rather than a read past the array. Every result
 * points to a static string that lives as long as the program.
 */
#include "report_texts.h"

#include <cstddef>

// Entry numbers are fixed: the handlers and the code tables below refer to them.
const char* const report_texts[report_text_count][2] = {
    /*  0 */ {"Order 870 test report", "Отчет о результатах тестирования в соответствии с Приказом"},
    /*  1 */ {"", "№870 Министерства цифрового развития, связи и массовых"},
    /*  2 */ {"", "коммуникаций Российской Федерации"},
    /*  3 */ {"Report saved", "Дата создания отчёта"},
    /*  4 */ {"Vendor", "Производитель"},
    /*  5 */ {"S/N", "Серийный номер"},
    /*  6 */ {"Object", "Объект"},
    /*  7 */ {"Organization", "Организация"},
    /*  8 */ {"Position", "Должность"},
    /*  9 */ {"Full name", "Ф.И.О."},
    /* 10 */ {"Comments", "Комментарий"},
    /* 11 */ {"Device info", "Информация о приборе"},
    /* 12 */ {"Test info", "Информация о тесте"},
    /* 13 */ {"Test started", "Дата начала теста"},
    /* 14 */ {"Test finished", "Дата окончания теста"},
    /* 15 */ {"Settings", "Настройки"},
    /* 16 */ {"Duration", "Длительность"},
    /* 17 */ {"s", "с"},
    /* 18 */ {"ms", "мс"},
    /* 19 */ {"us", "мкс"},
    /* 20 */ {"Number of services", "Количество сервисов"},
    /* 21 */ {"Topology", "Топология"},
    /* 22 */ {"Transmitter port", "Порт отправителя"},
    /* 23 */ {"Receiver port", "Порт получателя"},
    /* 24 */ {"Remote IP", "Дистанционный IP-адрес"},
    /* 25 */ {"Port", "Порт"},
    /* 26 */ {"Mbps", "Мбит/с"},
    /* 27 */ {"Kbps", "Кбит/с"},
    /* 28 */ {"%", "%"},
    /* 29 */ {"Service", "Сервис"},
    /* 30 */ {"Frame size", "Размер кадра"},
    /* 31 */ {"B", "Б"},
    /* 32 */ {"Rate", "Скорость"},
    /* 33 */ {"layer", "уровень"},
    /* 34 */ {"Header", "Заголовок"},
    /* 35 */ {"Source", "Отправитель"},
    /* 36 */ {"Destination", "Получатель"},
    /* 37 */ {"IP Address", "IP-адрес"},
    /* 38 */ {"MAC address ", "MAC-адрес"},
    /* 39 */ {"UDP port", "UDP-порт"},
    /* 40 */ {"VLAN id", "VLAN id"},
    /* 41 */ {"VLAN pri", "VLAN pri"},
    /* 42 */ {"Test results", "Результаты теста"},
    /* 43 */ {"Summary", "Сводный"},
    /* 44 */ {"TX/RX", "TX/RX"},
    /* 45 */ {"Elapsed/Remaining", "Прошло/Осталось"},
    /* 46 */ {"Test result", "Результат теста"},
    /* 47 */ {"Enable", "Включен"},
    /* 48 */ {"Disable", "Выключен"},
    /* 49 */ {"Value", "Значение"},
    /* 50 */ {"Result", "Результат"},
    /* 51 */ {"Status", "Состояние"},
    /* 52 */ {"Estimate", "Оценка"},
    /* 53 */ {"SLA settings", "Настройки SLA"},
    /* 54 */ {"SLA summary", "Сводный SLA"},
    /* 55 */ {"SLA", "SLA"},
    /* 56 */ {"Max", "Макс"},
    /* 57 */ {"Avg", "Среднее"},
    /* 58 */ {"Min", "Мин"},
    /* 59 */ {"packets", "пакетов"},
    /* 60 */ {"End", "Завершен"},
    /* 61 */ {"Failed", "Ошибка"},
    /* 62 */ {"Cancelled", "Отменён"},
    /* 63 */ {"Pending", "Ожидание"},
    /* 64 */ {"Running", "Выполняется"},
    /* 65 */ {"Configured", "Настроен"},
    /* 66 */ {"Passed", "Пройден"},
    /* 67 */ {"Not passed", "Не пройден"},
    /* 68 */ {"Cancelled", "Отменён"},
    /* 69 */ {"Pending", "Ожидание"},
    /* 70 */ {"Running", "Выполняется"},
    /* 71 */ {"Off", "Выключен"},
    /* 72 */ {"English", "Русский"},
    /* 73 */ {"Test string: %d", "Тестовая строка: %d"},
};

namespace {

// Coded values of the service test section, mapped to entries of report_texts.
// The rate units run backwards and the enable table is inverted on purpose:
// that is how the tester numbers them.
const int time_unit_entries[] = {text_milliseconds, text_microseconds};
// Code 0 is percent, 1 is Kbps and 2 is Mbps; code 3 or higher gives "?".
const int rate_unit_entries[] = {text_percent, text_kbps, text_mbps};
// Code 0 is Passed and code 5 is Off; codes 6 and up have no entry.
const int test_result_entries[] = {text_result_passed, text_result_not_passed, text_result_cancelled,
                                   text_result_pending, text_result_running, text_result_off};
// Code 0 is End and code 5 is Configured; the state words are separate entries from the result
// words, though some texts match.
const int service_state_entries[] = {text_state_end, text_state_failed, text_state_cancelled,
                                     text_state_pending, text_state_running, text_state_configured};
// Index 0 is Disable, so a clear bit reads as disabled.
const int enable_entries[] = {text_disable, text_enable};

// Indexed directly by port id; ids 0 and 3 share the first text, which is also what port_name
// returns for ids 8 and up.
const char* const port_names[] = {"unknow", "A", "remote", "unknow", "1", "2", "3", "4"};

// One shared fallback for unknown codes and bad entry numbers, so callers can compare against a
// single pointer.
const char unknown_code_text[] = "?";

// N is deduced from the array reference, so the bound always follows the table's length, and a new
// entry widens the accepted codes with no other change.
template <std::size_t N>
const char* coded_text(const int (&entries)[N], unsigned code, uint8_t language) {
  // The code is unsigned, so a single comparison covers both ends: with the two-entry time unit
  // table, code 2 gives "?".
  return code < N ? report_text(entries[code], language) : unknown_code_text;
}

}  // namespace

const char* report_text(int entry, uint8_t language) {
  // The entry is a signed int, so both ends are checked before indexing.
  if (entry < 0 || entry >= report_text_count) return unknown_code_text;
  // Only language 1 selects Russian; 0, 2 or any other value falls back to English.
  return report_texts[entry][language == 1 ? 1 : 0];
}

// Code 0 is ms and 1 is us; the seconds entry has no code.
const char* time_unit_text(uint8_t code, uint8_t language) { return coded_text(time_unit_entries, code, language); }
const char* rate_unit_text(uint8_t code, uint8_t language) { return coded_text(rate_unit_entries, code, language); }
const char* test_result_text(uint8_t code, uint8_t language) { return coded_text(test_result_entries, code, language); }
const char* service_state_text(uint8_t code, uint8_t language) {
  return coded_text(service_state_entries, code, language);
}
// Only the lowest bit is used, so every value maps to an entry and never gives "?": bit 3 masks to
// 1 and reads Enable.
const char* enable_text(unsigned bit, uint8_t language) { return coded_text(enable_entries, bit & 1u, language); }

const char* port_name(uint8_t id) {
  // The size of the table bounds the id; any id past the end gets the first name.
  return id < sizeof port_names / sizeof port_names[0] ? port_names[id] : port_names[0];
}
