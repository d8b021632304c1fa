/* A function in a 32-bit shared object, built only to be read by the architecture probe. */
int kvElf32SampleAnswer (void)
{
    return 32;
}
