#include "report_command.h"
