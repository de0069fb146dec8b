/*
 * The program's entry point, which does no work and reports success.
 */
#include "app/Application.h"

int main()
{
    return 0;
}
