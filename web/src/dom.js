// Building elements without markup strings: text is always text.

export function el(tag, attributes = {}, ...children) {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === 'class') {
      element.className = value;
    } else if (value !== false && value !== null && value !== undefined) {
      element.setAttribute(name, value === true ? '' : String(value));
    }
  }
  element.append(...children.flat().filter((child) => child !== null && child !== undefined && child !== false));
  return element;
}

export function byId(id) {
  return document.getElementById(id);
}

// What a tap redraws is written only where it changed: even the same text
// written again, or an attribute set to the value it has, makes the
// browser lay the page out anew, which costs a phone's thread a good part
// of a tap's answer.
export function setText(element, text) {
  if (element.textContent !== text) {
    element.textContent = text;
  }
}

export function setHidden(element, hidden) {
  if (element.hidden !== hidden) {
    element.hidden = hidden;
  }
}

// The children of element as built from content by build(content),
// rebuilt only when content (a string or number) differs from what they
// were built from.
export function replaceChildrenOf(element, content, build) {
  if (element.skirmcastDrawn !== content) {
    element.skirmcastDrawn = content;
    element.replaceChildren(...build());
  }
}
