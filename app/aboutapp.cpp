#include "aboutapp.h"
