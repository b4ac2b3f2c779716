// Above Base: uses it, as the order allows.
int layersBase();

int layersAbove() {
    return layersBase() + 1;
}
