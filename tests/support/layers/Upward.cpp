// Placed below Base and Above by the test: calls Above through a declaration of its own, which
// no include check sees.
int layersAbove();

int layersUpward() {
    return layersAbove() + 1;
}
