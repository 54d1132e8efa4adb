-- Registers shared by the report tests, and helpers that write one document line.
--
-- Companies 1 and 2 share a CNPJ (2's with blanks around it); 3 has its own; 4, 5 and 6 have
-- an empty, a null and a blank CNPJ. Rules: sales (category 10) to either region are
-- billing, category 20 inside the state is own consumption; category 30 is a return
-- category and entry category 50 forms the booked credit, both excluding material 301.
-- Material 200 has two products, so its lines count twice.

SET client_min_messages = warning;

-- every table named: a test may have dropped the keys through which a cascade would reach it
TRUNCATE brexo_fis.empresa, brexo_mat.regiao_uf, brexo_mat.estado, brexo_mat.material,
         brexo_ven.grupo_icms, brexo_ven.produto, brexo_ven.categoria_pedido,
         brexo_ven.item_grupo_icms, brexo_fis.categoria_entrada,
         brexo_fis.estorno_consumo_proprio, brexo_fis.estorno_faturamento_efetivo,
         brexo_fis.estorno_categoria_escriturada, brexo_fis.estorno_proprio_material_esc,
         brexo_fis.estorno_categoria_devolucao, brexo_fis.estorno_proprio_material_dev,
         brexo_fis.nota_fiscal_saida, brexo_fis.item_nota_fiscal_saida,
         brexo_fis.nota_fiscal_entrada, brexo_fis.item_nota_fiscal_entrada,
         brexo_fis.estorno_cred_prop_sai_benef, brexo_fis.memoria_calc_imposto_estornar,
         brexo_fis.estorno_ajuste_apuracao CASCADE;

INSERT INTO brexo_fis.empresa (codigo_empresa, razao_social, cgc) VALUES
    (1, 'Alfa Alimentos Ltda.', '11.111.111/0001-11'),
    (2, 'Alfa Distribuição Ltda.', '  11.111.111/0001-11 '),
    (3, 'Gama Comércio Ltda.', '33.333.333/0001-33'),
    (4, 'Delta Indústria Ltda.', ''),
    (5, 'Épsilon Serviços Ltda.', NULL),
    (6, 'Zeta Transportes Ltda.', '   ');

INSERT INTO brexo_mat.regiao_uf VALUES (1, 'Interna'), (2, 'Interestadual');
INSERT INTO brexo_mat.estado VALUES ('SP', 'São Paulo', 1), ('RJ', 'Rio de Janeiro', 2);
INSERT INTO brexo_ven.grupo_icms VALUES (1, 'Tributação integral');
INSERT INTO brexo_mat.material (codigo_material, descricao) VALUES
    (100, 'Biscoito'), (200, 'Bolacha'), (300, 'Farinha'), (301, 'Sal');
INSERT INTO brexo_ven.produto VALUES
    (1000, 100, 'Biscoito 200 g', 1), (2000, 200, 'Bolacha 200 g', 1), (2001, 200, 'Bolacha 400 g', 1);
INSERT INTO brexo_ven.categoria_pedido VALUES
    (10, 101, 'Venda'), (20, 301, 'Consumo próprio'), (30, 401, 'Devolução de compra'),
    (40, 601, 'Remessa para demonstração');
INSERT INTO brexo_ven.item_grupo_icms
       (sequencial_item_grupo_icms, sequencial_grupo_icms, sequencial_categoria_pedido, destino)
VALUES (1, 1, 10, 1), (2, 1, 10, 2), (3, 1, 20, 1), (4, 1, 40, 1);
INSERT INTO brexo_fis.estorno_faturamento_efetivo (sequencial_item_grupo_icms) VALUES (1), (2);
INSERT INTO brexo_fis.estorno_consumo_proprio (sequencial_item_grupo_icms) VALUES (3);
INSERT INTO brexo_fis.categoria_entrada VALUES (50, 11, 'Matéria-prima'), (60, 21, 'Uso e consumo');
INSERT INTO brexo_fis.estorno_categoria_escriturada (id_estorno_cat_escriturada, sequencial_categoria_entrada)
VALUES (1, 50);
INSERT INTO brexo_fis.estorno_proprio_material_esc (id_estorno_cat_escriturada, codigo_material) VALUES (1, 301);
INSERT INTO brexo_fis.estorno_categoria_devolucao (id_estorno_cat_devolucao, sequencial_categoria_pedido)
VALUES (1, 30);
INSERT INTO brexo_fis.estorno_proprio_material_dev (id_estorno_cat_devolucao, codigo_material) VALUES (1, 301);

DROP SCHEMA IF EXISTS teste CASCADE;
CREATE SCHEMA teste;

-- An outgoing document p_id of one line (or one more line of it).
CREATE FUNCTION teste.saida(p_id numeric, p_empresa numeric, p_emissao timestamp,
                            p_saida timestamp, p_categoria numeric, p_material numeric,
                            p_uf text, p_valor numeric, p_base numeric, p_icms numeric,
                            p_situacao text DEFAULT 'A') RETURNS void
LANGUAGE sql AS $$
    INSERT INTO brexo_fis.nota_fiscal_saida
           (id_nota_fiscal, codigo_empresa, documento, especie, serie, data_emissao, data_saida,
            situacao_nfe, uf_cliente)
    VALUES (p_id, p_empresa, p_id, 'NFE', '1', p_emissao, p_saida, p_situacao, p_uf)
    ON CONFLICT (id_nota_fiscal) DO NOTHING;
    INSERT INTO brexo_fis.item_nota_fiscal_saida
           (id_nota_fiscal, sequencial_item, sequencial_categoria_pedido, codigo_material,
            codigo_produto, descricao, cfop, cst_icms, valor_contabil, base_calculo_icms,
            aliquota_icms, aliquota_reducao_icms, valor_icms)
    SELECT p_id, COALESCE(max(i.sequencial_item), 0) + 1, p_categoria, p_material,
           (SELECT min(codigo_produto) FROM brexo_ven.produto WHERE codigo_material = p_material),
           (SELECT descricao FROM brexo_mat.material WHERE codigo_material = p_material),
           5101, '000', p_valor, p_base, 18, NULL, p_icms
      FROM brexo_fis.item_nota_fiscal_saida i
     WHERE i.id_nota_fiscal = p_id;
$$;

-- An incoming document p_id of one line (or one more line of it).
CREATE FUNCTION teste.entrada(p_id numeric, p_empresa numeric, p_emissao timestamp,
                              p_entrada timestamp, p_categoria numeric, p_material numeric,
                              p_valor numeric, p_base numeric, p_icms numeric,
                              p_situacao text DEFAULT 'A') RETURNS void
LANGUAGE sql AS $$
    INSERT INTO brexo_fis.nota_fiscal_entrada
           (id_nota_fiscal, codigo_empresa, documento, especie, serie, data_emissao, data_entrada,
            situacao_nfe)
    VALUES (p_id, p_empresa, p_id, 'NFE', '1', p_emissao, p_entrada, p_situacao)
    ON CONFLICT (id_nota_fiscal) DO NOTHING;
    INSERT INTO brexo_fis.item_nota_fiscal_entrada
           (id_nota_fiscal, sequencial_item, sequencial_categoria_entrada, codigo_material,
            descricao, cfop, cst_icms, valor_contabil, base_calculo_icms, aliquota_icms,
            aliquota_reducao_icms, valor_icms)
    SELECT p_id, COALESCE(max(i.sequencial_item), 0) + 1, p_categoria, p_material,
           (SELECT descricao FROM brexo_mat.material WHERE codigo_material = p_material),
           1101, '000', p_valor, p_base, 18, NULL, p_icms
      FROM brexo_fis.item_nota_fiscal_entrada i
     WHERE i.id_nota_fiscal = p_id;
$$;

-- A line classified by the apportionment run: its kind's amount is p_valor (booked for
-- kind 0, returned for 1, benefited outflow for 2, outflow without return for 3).
CREATE FUNCTION teste.classificada(p_empresa numeric, p_ano numeric, p_mes text, p_tipo numeric,
                                   p_id numeric, p_emissao timestamp, p_saida_entrada timestamp,
                                   p_valor numeric, p_descricao text DEFAULT 'Biscoito 200 g')
RETURNS void
LANGUAGE sql AS $$
    INSERT INTO brexo_fis.estorno_cred_prop_sai_benef
           (codigo_empresa, ano, mes, tipo, id_nota_fiscal, documento, especie, serie,
            data_emissao, data_saida_entrada, categoria, codigo_material, codigo_produto,
            descricao, cst_icms, cfop, valor_contabil, base_calculo_icms, aliquota_icms,
            valor_icms, escriturado, devolucao, consumo_proprio, faturamento)
    VALUES (p_empresa, p_ano, p_mes, p_tipo, p_id, p_id, 'NFE', '1', p_emissao, p_saida_entrada,
            101, 100, 1000, p_descricao, '000', 5101, p_valor, p_valor, 18, p_valor * 0.18,
            CASE p_tipo WHEN 0 THEN p_valor ELSE 0 END, CASE p_tipo WHEN 1 THEN p_valor ELSE 0 END,
            CASE p_tipo WHEN 2 THEN p_valor ELSE 0 END, CASE p_tipo WHEN 3 THEN p_valor ELSE 0 END);
$$;

-- The averages of the apportionment run, under the test's control: the value stored here
-- for (company, year, month, kind), else the amount itself.
CREATE TABLE teste.media (
    codigo_empresa numeric,
    ano            numeric,
    mes            text,
    tipo           text,
    media          numeric
);

CREATE FUNCTION teste.media_controlada(p_codigo_empresa numeric, p_ano numeric, p_mes text,
                                       p_valor numeric, p_tipo text) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM teste.media m
                              WHERE m.codigo_empresa = p_codigo_empresa AND m.ano = p_ano
                                AND m.mes = p_mes AND m.tipo = p_tipo)
                THEN (SELECT m.media FROM teste.media m
                       WHERE m.codigo_empresa = p_codigo_empresa AND m.ano = p_ano
                         AND m.mes = p_mes AND m.tipo = p_tipo)
                ELSE p_valor END
$$;

GRANT USAGE ON SCHEMA teste TO PUBLIC;
GRANT SELECT ON ALL TABLES IN SCHEMA teste TO PUBLIC;
