// The bottom library of the symbol check's fixture.
int layersBase() {
    return 1;
}
