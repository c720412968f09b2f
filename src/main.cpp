// braxol: generates a makefile for the C sources of the current directory.
#include "generator/run.h"

int main()
{
    gen_run();
    return 0;
}
