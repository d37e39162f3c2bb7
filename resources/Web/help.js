// The help window tells the page its appearance before the page is parsed.
(function () {
    var appearance = window.lumetraAppearance;
    if (appearance === "dark" || appearance === "light")
        document.documentElement.setAttribute("data-appearance", appearance);
})();
