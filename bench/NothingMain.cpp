// bench_nothing: a static program that does nothing at all. Its start-to-exit
// time and working set are what Wine charges any process of ours.

int wmain()
{
    return 0;
}
