#include "Routes.h"

void addUserRoutes(QList<Route>&) {}
void addListRoutes(QList<Route>&) {}
void addSearchRoutes(QList<Route>&) {}
void addMessageRoutes(QList<Route>&) {}
