/*
 * Builds a node graph in one pass over the XML. Nesting links children at once through the stack
 * of open nodes, while references wait in a list until the whole document is read, since one may
 * come before the element it names. Reading also ends at an XML error, and the graph then holds
 * what came before it.
 */
#include "assets/meshcheck/XmlModel.h"

#include <QHash>
#include <QXmlStreamReader>

#include <utility>

namespace meshcheck {

NodeGraph xmlNodeGraph(QIODevice *file)
{
    NodeGraph graph;
    QXmlStreamReader xml(file);
    if (!xml.readNextStartElement())
        return graph;
    const bool collada = xml.name() == QLatin1String("COLLADA");
    if (!collada && xml.name() != QLatin1String("X3D"))
        return graph;
    const QString idAttribute = collada ? "id" : "DEF";
    QHash<QString, int> byId;
    std::vector<std::pair<int, QString>> references; // node, the id it names
    // Tells an end tag whether its element was a node, and so whether to pop open as well.
    std::vector<int> elements; // per open element its node, or -1
    std::vector<int> open; // the nodes the reader is inside
    int visualScenes = 0; // open visual_scene elements
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes attributes = xml.attributes();
            const bool isNode = collada ? xml.name() == QLatin1String("node") : attributes.hasAttribute("DEF");
            const QStringRef reference = collada && xml.name() == QLatin1String("instance_node")
                ? attributes.value("url")
                : !collada ? attributes.value("USE")
                           : QStringRef();
            if (collada && xml.name() == QLatin1String("visual_scene")) {
                ++visualScenes;
                graph.scenes.emplace_back();
            }
            // This runs before the element itself is opened, so the reference belongs to the node
            // around it. One outside any node is neither counted nor linked.
            if (!reference.isEmpty() && !open.empty()) {
                ++graph.spelledOut;
                // A Collada url without a leading # is counted but not linked; "#arm" is stored as
                // "arm".
                if (!collada || reference.startsWith('#'))
                    references.push_back({open.back(), reference.mid(collada ? 1 : 0).toString()});
            }
            elements.push_back(isNode ? int(graph.children.size()) : -1);
            if (isNode) {
                const int node = int(graph.children.size());
                graph.children.emplace_back();
                ++graph.spelledOut;
                // A repeated id replaces the earlier one, so references go to the last node that
                // bears it.
                if (const QString id = attributes.value(idAttribute).toString(); !id.isEmpty())
                    byId.insert(id, node);
                // Only a node with no open node around it can be a root, and only inside a
                // visual_scene, which also ensures that scenes has a last entry.
                if (!open.empty())
                    graph.children[std::size_t(open.back())].push_back(node);
                else if (visualScenes > 0)
                    graph.scenes.back().push_back(node);
                open.push_back(node);
            }
        } else if (token == QXmlStreamReader::EndElement && !elements.empty()) {
            if (elements.back() >= 0)
                open.pop_back();
            elements.pop_back();
            if (collada && xml.name() == QLatin1String("visual_scene"))
                --visualScenes;
        }
    }
    // Ids that no node bears are dropped. A reference to a node around it closes a cycle in
    // children, so walks of the graph must allow for one.
    for (const auto &[node, id] : references)
        if (const int named = byId.value(id, -1); named >= 0)
            graph.children[std::size_t(node)].push_back(named);
    return graph;
}

} // namespace meshcheck
